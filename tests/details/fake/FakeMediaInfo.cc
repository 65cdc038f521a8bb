// A stand-in for the media information library with a scripted report,
// built as shared objects for the binding's tests: the complete one exports
// the six functions of the wide-character interface, the partial one
// (FAKE_MEDIAINFO_PARTIAL) lacks MediaInfo_Delete.
//
// The test steers and inspects it through the FakeMediaInfo_* functions.

#include <cstddef>
#include <string>

namespace {

struct State
{
    std::wstring report;
    std::wstring opened;       // file name of the last MediaInfo_Open
    std::wstring option;       // "name=value" of the last MediaInfo_Option
    bool optionGlobal = false; // that call had a null handle
    int live = 0;              // readers created and not deleted
    int open = 0;              // readers opened and not closed
};

State state;

struct Reader
{
    bool opened = false;
};

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void FakeMediaInfo_Reset()
{
    state = State();
}

EXPORT void FakeMediaInfo_SetReport(const wchar_t* report)
{
    state.report = report;
}

EXPORT const wchar_t* FakeMediaInfo_Opened()
{
    return state.opened.c_str();
}

EXPORT const wchar_t* FakeMediaInfo_Option()
{
    return state.option.c_str();
}

EXPORT int FakeMediaInfo_OptionGlobal()
{
    return state.optionGlobal;
}

EXPORT int FakeMediaInfo_Live()
{
    return state.live;
}

EXPORT int FakeMediaInfo_Open()
{
    return state.open;
}

EXPORT void* MediaInfo_New()
{
    ++state.live;
    return new Reader;
}

EXPORT std::size_t MediaInfo_Open(void* handle, const wchar_t* fileName)
{
    auto* reader = static_cast<Reader*>(handle);
    state.opened = fileName;
    if (!reader->opened)
        ++state.open;
    reader->opened = true;
    return 1;
}

EXPORT const wchar_t* MediaInfo_Option(void* handle, const wchar_t* option, const wchar_t* value)
{
    state.option = std::wstring(option) + L"=" + value;
    state.optionGlobal = handle == nullptr;
    return L"";
}

EXPORT const wchar_t* MediaInfo_Inform(void*, std::size_t)
{
    // The text belongs to the library and changes with the next call.
    static std::wstring text;
    text = state.option == L"Inform=1" ? state.report : L"(report without the option)";
    return text.c_str();
}

EXPORT void MediaInfo_Close(void* handle)
{
    auto* reader = static_cast<Reader*>(handle);
    if (reader->opened)
        --state.open;
    reader->opened = false;
}

#ifndef FAKE_MEDIAINFO_PARTIAL
EXPORT void MediaInfo_Delete(void* handle)
{
    --state.live;
    delete static_cast<Reader*>(handle);
}
#endif
