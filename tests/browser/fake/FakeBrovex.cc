// A stand-in for the browser library for the binding's and the panel's tests,
// built as shared objects: the complete one exports the five entry points,
// the partial one (FAKE_BROVEX_PARTIAL) lacks Brovex_SettingsWindow.
//
// Its open entry point makes a plain child widget of ParentWindow that logs
// the events the host sends it, and sends no notice by itself: the test
// sends notices through the hook it was given. The test reads the log and the
// records through the FakeBrovex_* functions.

#include "brovex/Brovex.h"

#include <QEvent>
#include <QWidget>
#include <string>
#include <vector>

namespace {

struct State
{
    int openCalls = 0;
    TOpenDialogParams* params = nullptr;
    TOpenDialogResults* results = nullptr;
    std::u16string additional; // copied during the call
    QWidget* window = nullptr;
    std::string log; // "R" re-layout request, "C" close, per event
    std::vector<TOpenDialogResults*> freed;
};

State state;

class LoggingWindow : public QWidget
{
public:
    using QWidget::QWidget;
    ~LoggingWindow() override { state.window = nullptr; }

protected:
    bool event(QEvent* e) override
    {
        if (int(e->type()) == int(brovex::MsgRelayout)) {
            state.log += 'R';
            // As the library does: fills its parent.
            if (parentWidget())
                setGeometry(parentWidget()->contentsRect());
        } else if (e->type() == QEvent::Close)
            state.log += 'C';
        return QWidget::event(e);
    }
};

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void FakeBrovex_Reset()
{
    delete state.window;
    state = State();
}

EXPORT int FakeBrovex_OpenCalls()
{
    return state.openCalls;
}

EXPORT TOpenDialogParams* FakeBrovex_Params()
{
    return state.params;
}

EXPORT TOpenDialogResults* FakeBrovex_Results()
{
    return state.results;
}

EXPORT const char16_t* FakeBrovex_AdditionalParameters()
{
    return state.additional.c_str();
}

EXPORT QWidget* FakeBrovex_Window()
{
    return state.window;
}

EXPORT const char* FakeBrovex_Log()
{
    return state.log.c_str();
}

EXPORT int FakeBrovex_FreedCount()
{
    return int(state.freed.size());
}

EXPORT TOpenDialogResults* FakeBrovex_LastFreed()
{
    return state.freed.empty() ? nullptr : state.freed.back();
}

EXPORT BrovexBool Brovex_OpenDialog(TOpenDialogParams* params, TOpenDialogResults* results)
{
    ++state.openCalls;
    state.params = params;
    state.results = results;
    state.additional = params->AdditionalParameters ? params->AdditionalParameters : u"";
    state.window = new LoggingWindow(static_cast<QWidget*>(params->ParentWindow));
    state.window->setObjectName(QStringLiteral("FakeBrovexWindow"));
    return 1;
}

EXPORT BrovexBool Brovex_SaveDialog(TOpenDialogParams*, TOpenDialogResults*)
{
    return 0;
}

EXPORT BrovexBool Brovex_FolderDialog(TOpenDialogParams*, TOpenDialogResults*)
{
    return 0;
}

#ifndef FAKE_BROVEX_PARTIAL
EXPORT BrovexBool Brovex_SettingsWindow(void*)
{
    return 0;
}
#endif

EXPORT void Brovex_FreeDialogResults(TOpenDialogResults* results)
{
    state.freed.push_back(results);
}
