#pragma once

// The C interface of the browser library libbrovex.so: the five entry points,
// the two records exchanged with them, the option bits and the messages the
// library exchanges with its caller's hook. The layout is the interface: every
// size and offset is fixed below and checked at compile time.
//
// Window handles are QWidget pointers. Text fields point to zero-terminated
// UTF-16 strings; a null pointer means the value is not given.

#include <cstddef>
#include <cstdint>

extern "C" {

using BrovexBool = std::int32_t;

struct BrovexGuid
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// The caller's message hook: (window, message, wParam, lParam) -> 1. The
// library calls it on the thread that owns ParentWindow, with lParam pointing
// to the caller's TOpenDialogParams.
using OFNHookProc = std::uint32_t (*)(void* Wnd, std::uint32_t Msg, std::uint64_t wParam,
                                      std::int64_t lParam);
// Custom file information column and custom thumbnails (never passed by the
// program; declared for the layout).
using BrovexFileInfoHookProc = BrovexBool (*)(const char16_t* FileName, void* IdList,
                                              char16_t** FileInformation, void* User);
using BrovexFileThumbnailHookProc = BrovexBool (*)(const char16_t* FileName, void* IdList,
                                                   std::int32_t Width, std::int32_t Height,
                                                   void** Thumbnail, std::int64_t* OriginalWidth,
                                                   std::int64_t* OriginalHeight, void* User);

// Filled by the caller, who zeroes all of it first.
struct TOpenDialogParams
{
    const char16_t* DefaultExt;
    const char16_t* FileName;
    // Descriptions and pattern lists alternating, separated by '|'; the
    // patterns of one filter separated by ';'.
    const char16_t* Filters;
    std::int32_t FilterIndex;
    std::int32_t HelpContext;
    // Null: the dialog's remembered folder.
    const char16_t* InitialDir;
    std::uint32_t Options;   // TOpenOptions bits
    std::uint16_t OptionsEx; // TOpenOptionsEx bits
    std::uint16_t Reserved1;
    const char16_t* Title;
    void* ParentWindow; // QWidget*; with ofIntegrate the browser is its child
    BrovexGuid DialogGUID;
    OFNHookProc HookProc;
    std::uint8_t DialogType; // 0 open, 1 save, 2 folder
    std::uint8_t Reserved2[7];
    void* User; // handed back unchanged
    BrovexFileInfoHookProc FileInfoHookProc;
    const char16_t* FileInfoColumnName;
    BrovexFileThumbnailHookProc FileThumbnailHookProc;
    void* Appearance; // 80-byte appearance record
    // Further settings: "name=value" lines separated by CR LF.
    const char16_t* AdditionalParameters;
};

// Zeroed by the caller, filled by the library. The texts belong to the
// library and are released with Brovex_FreeDialogResults.
struct TOpenDialogResults
{
    BrovexBool Successfull;
    std::uint32_t Reserved1;
    const char16_t* FileName; // the first chosen name
    std::int64_t FileNameSize;
    std::uint32_t FileCount;
    std::uint32_t Reserved2;
    // Every chosen name as a full path, each zero-terminated, the list ended
    // by an empty name.
    const char16_t* FileNames;
    std::int64_t FileNamesSize;
    std::int32_t FilterIndex; // counted from 0
    std::uint32_t Reserved3;
};

#define BROVEX_API __attribute__((visibility("default")))

// Non-zero on success. With ofNotModal the call returns as soon as the dialog
// exists; with ofIntegrate it lives inside ParentWindow until that window
// sends it a close event.
BROVEX_API BrovexBool Brovex_OpenDialog(TOpenDialogParams* Params, TOpenDialogResults* Results);
BROVEX_API BrovexBool Brovex_SaveDialog(TOpenDialogParams* Params, TOpenDialogResults* Results);
BROVEX_API BrovexBool Brovex_FolderDialog(TOpenDialogParams* Params, TOpenDialogResults* Results);
BROVEX_API BrovexBool Brovex_SettingsWindow(void* ParentWindow);
BROVEX_API void Brovex_FreeDialogResults(TOpenDialogResults* Results);

using Brovex_DialogFn = BrovexBool (*)(TOpenDialogParams*, TOpenDialogResults*);
using Brovex_SettingsWindowFn = BrovexBool (*)(void*);
using Brovex_FreeDialogResultsFn = void (*)(TOpenDialogResults*);

} // extern "C"

static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit processes");
static_assert(sizeof(BrovexGuid) == 16);
static_assert(sizeof(TOpenDialogParams) == 144);
static_assert(offsetof(TOpenDialogParams, DefaultExt) == 0);
static_assert(offsetof(TOpenDialogParams, FileName) == 8);
static_assert(offsetof(TOpenDialogParams, Filters) == 16);
static_assert(offsetof(TOpenDialogParams, FilterIndex) == 24);
static_assert(offsetof(TOpenDialogParams, HelpContext) == 28);
static_assert(offsetof(TOpenDialogParams, InitialDir) == 32);
static_assert(offsetof(TOpenDialogParams, Options) == 40);
static_assert(offsetof(TOpenDialogParams, OptionsEx) == 44);
static_assert(offsetof(TOpenDialogParams, Title) == 48);
static_assert(offsetof(TOpenDialogParams, ParentWindow) == 56);
static_assert(offsetof(TOpenDialogParams, DialogGUID) == 64);
static_assert(offsetof(TOpenDialogParams, HookProc) == 80);
static_assert(offsetof(TOpenDialogParams, DialogType) == 88);
static_assert(offsetof(TOpenDialogParams, User) == 96);
static_assert(offsetof(TOpenDialogParams, FileInfoHookProc) == 104);
static_assert(offsetof(TOpenDialogParams, FileInfoColumnName) == 112);
static_assert(offsetof(TOpenDialogParams, FileThumbnailHookProc) == 120);
static_assert(offsetof(TOpenDialogParams, Appearance) == 128);
static_assert(offsetof(TOpenDialogParams, AdditionalParameters) == 136);
static_assert(sizeof(TOpenDialogResults) == 56);
static_assert(offsetof(TOpenDialogResults, Successfull) == 0);
static_assert(offsetof(TOpenDialogResults, FileName) == 8);
static_assert(offsetof(TOpenDialogResults, FileNameSize) == 16);
static_assert(offsetof(TOpenDialogResults, FileCount) == 24);
static_assert(offsetof(TOpenDialogResults, FileNames) == 32);
static_assert(offsetof(TOpenDialogResults, FileNamesSize) == 40);
static_assert(offsetof(TOpenDialogResults, FilterIndex) == 48);

namespace brovex {

// TOpenOptions: bit n is the option of ordinal n.
enum TOpenOption : std::uint32_t
{
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoDereferenceLinks = 1u << 15,
    ofEnableIncludeNotify = 1u << 16,
    ofDontAddToRecent = 1u << 17,
    ofForceShowHidden = 1u << 18,
    ofNotModal = 1u << 19,  // the call returns at once, the dialog stays open
    ofNoClose = 1u << 20,   // choosing files does not close the dialog
    ofIntegrate = 1u << 21, // a borderless child of ParentWindow
    ofStayOnTop = 1u << 22,
    ofNoCloseButton = 1u << 23,
    ofOnSelectFilename = 1u << 24,
    ofCompatibilityMode = 1u << 25,
    ofCustomFileInfo = 1u << 26,
    ofCustomThumbnail = 1u << 27,
    ofCustomPreViewer = 1u << 28,
    ofInitialFolderIsPIDL = 1u << 29,
    ofReturnPIDLs = 1u << 30,
    ofBrowseArchives = 1u << 31,
};

// TOpenOptionsEx: bit n of the 16-bit set.
enum TOpenOptionEx : std::uint16_t
{
    ofExNoPlacesBar = 1u << 0,
    ofExNoStatusBar = 1u << 1,
    ofExNoDrivesFavsRecents = 1u << 2,
    ofExNoFileName = 1u << 3,
    ofExNoFilter = 1u << 4,
    ofExNoToolBar = 1u << 5,
    ofExNoAddToFavs = 1u << 6,
    ofExNoTreeViewAndToolBar = 1u << 7,
    ofExNoPathAndFilter = 1u << 8,
    ofExNoTextButtons = 1u << 9,
    ofExNoOpenButtons = 1u << 10,
    ofExShellOpen = 1u << 11,
};

enum DialogType : std::uint8_t
{
    DialogOpen = 0,
    DialogSave = 1,
    DialogFolder = 2,
};

// Messages between the library's window and the caller's hook.
enum Message : std::uint32_t
{
    // library -> hook, wParam: TOpenDialogResults* holding the chosen names
    MsgResults = 2050,
    // library -> hook, wParam: the TOpenDialogResults* to release
    MsgFreeResults = 2052,
    // library -> hook: close the host window
    MsgCloseHost = 2053,
    // library -> hook, wParam: the library's window (QWidget*)
    MsgWindow = 2054,
    // host -> library window, sent synchronously as a QEvent of this type:
    // fit the window to its parent again
    MsgRelayout = 2055,
    // library -> hook, wParam: pointer to {const char16_t* name; void* idList}
    MsgSelection = 2056,
};

// The names the five entry points are exported under.
inline constexpr const char* kOpenDialogName = "Brovex_OpenDialog";
inline constexpr const char* kSaveDialogName = "Brovex_SaveDialog";
inline constexpr const char* kFolderDialogName = "Brovex_FolderDialog";
inline constexpr const char* kSettingsWindowName = "Brovex_SettingsWindow";
inline constexpr const char* kFreeDialogResultsName = "Brovex_FreeDialogResults";

// Each dialog identity keeps its remembered settings in the current user's
// store, in the section of this prefix followed by the GUID in braces.
inline constexpr const char* kSettingsKeyPrefix = "Software\\Morvane\\Brovex\\App settings\\";
// A folder path ending with a path delimiter.
inline constexpr const char* kFolderValue = "Folder";
// The filter counted from 0.
inline constexpr const char* kFilterIndexValue = "Filter index";

} // namespace brovex
