#include "Sandbox.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <initializer_list>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>

namespace platform {

namespace {

struct Filter
{
    scmp_filter_ctx context = seccomp_init(SCMP_ACT_ALLOW);
    ~Filter()
    {
        if (context)
            seccomp_release(context);
    }
};

} // namespace

bool restrictToReading()
{
    Filter filter;
    if (!filter.context)
        return false;
    bool ok = true;
    const auto rule = [&](std::uint32_t action, int call, unsigned count = 0,
                          scmp_arg_cmp condition = {}) {
        // Calls this architecture does not have are left out.
        if (call < 0)
            return;
        const int result = count ? seccomp_rule_add(filter.context, action, call, 1, condition)
                                 : seccomp_rule_add(filter.context, action, call, 0);
        ok = ok && result == 0;
    };
    const std::uint32_t kill = SCMP_ACT_KILL_PROCESS;
    const std::uint32_t refuse = SCMP_ACT_ERRNO(EACCES);

    // No network and no new connections of any kind.
    for (const int call : {SCMP_SYS(socket), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
                           SCMP_SYS(accept), SCMP_SYS(accept4)})
        rule(kill, call);
    rule(refuse, SCMP_SYS(socketpair));

    // No other program and no other process; threads stay possible.
    for (const int call : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork)})
        rule(kill, call);
    rule(refuse, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    // clone3 passes its flags in memory the filter cannot see; the C
    // library falls back to clone when it is missing.
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));

    // Files are opened for reading only.
    const auto refuseWriting = [&](int call, unsigned flagsArgument) {
        for (const scmp_datum_t mode : {scmp_datum_t(O_WRONLY), scmp_datum_t(O_RDWR)})
            rule(refuse, call, 1, {flagsArgument, SCMP_CMP_MASKED_EQ, O_ACCMODE, mode});
        for (const scmp_datum_t flag : {scmp_datum_t(O_CREAT), scmp_datum_t(O_TRUNC)})
            rule(refuse, call, 1, {flagsArgument, SCMP_CMP_MASKED_EQ, flag, flag});
    };
    refuseWriting(SCMP_SYS(open), 1);
    refuseWriting(SCMP_SYS(openat), 2);
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2));
    for (const int call :
         {SCMP_SYS(creat),     SCMP_SYS(unlink),    SCMP_SYS(unlinkat), SCMP_SYS(rename),
          SCMP_SYS(renameat),  SCMP_SYS(renameat2), SCMP_SYS(mkdir),    SCMP_SYS(mkdirat),
          SCMP_SYS(rmdir),     SCMP_SYS(link),      SCMP_SYS(linkat),   SCMP_SYS(symlink),
          SCMP_SYS(symlinkat), SCMP_SYS(truncate),  SCMP_SYS(chmod),    SCMP_SYS(fchmodat),
          SCMP_SYS(chown),     SCMP_SYS(lchown),    SCMP_SYS(fchownat), SCMP_SYS(mknod),
          SCMP_SYS(mknodat),   SCMP_SYS(utimes),    SCMP_SYS(utimensat)})
        rule(refuse, call);

    if (!ok)
        return false;
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    return seccomp_load(filter.context) == 0;
}

} // namespace platform
