#pragma once
// Operator dialogs: every message box, confirmation, text input and serial-port set-up of the system
// goes through one service, so that tests can script the answers and read what the operator was shown.
// The service needs no widget: the Qt boxes (QtDialogs) are in the widgets' library, which makes
// them the default at start (installWidgetServices, platform/ui/widget_services.h).
#include "platform/devices/serial_port.h"
#include "platform/devices/station_ports.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovra::ui {

// Modal results, numbered as the original's (6 = Yes is what callers pass around as "Retorno").
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

struct Message {
    MsgType type = MsgType::Information;
    std::string caption; // empty: the standard caption of the type
    std::string text;
    std::vector<int> buttons; // modal results, in the order shown; first is the default
};

struct InputRequest {
    std::string caption;
    std::string prompt;
    std::string value; // initial text
    bool password = false;
};

// The settings dialog of a serial port: its component (the section of the station file), its
// current settings (preselected) and the station's port mapping (the ports offered and checked).
struct SerialSettingsRequest {
    std::string component;
    devices::SerialSettings current;
    devices::StationPorts ports;
};

// The large message of the shop floor: big red text for an operator standing at a scale, read
// from a distance, closed by "Ok" only.
struct LargeMessage {
    std::string text; // "\r" breaks lines
    int fontSize = 0; // points
    bool errorSound = false;
};

// Standard captions of the message kinds.
std::string standardCaption(MsgType type);

class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows the message and returns the modal result of the button pressed.
    virtual int message(const Message& m) = 0;
    // Asks for a text; nullopt when the operator cancels.
    virtual std::optional<std::string> input(const InputRequest& r) = 0;
    // The settings the operator chose for a serial port; nullopt when the operator cancels. A service
    // that shows no such dialog cancels it, so nothing changes.
    virtual std::optional<devices::SerialSettings> serialSettings(const SerialSettingsRequest& r);
    // Shows the large message and returns once the operator closed it. A service without that
    // window shows its text as an information message.
    virtual void largeMessage(const LargeMessage& m);
};

// The service in use: the installed one, else the default's (the Qt message boxes once the widgets'
// library made them the default; before, a service that prints the message on standard error and
// answers its one button or Cancel, never a confirmation).
DialogService& dialogs();
// Installs a service and returns the previous one (null restores the default).
std::unique_ptr<DialogService> setDialogService(std::unique_ptr<DialogService> service);
using DialogServiceFactory = std::function<std::unique_ptr<DialogService>()>;
// What makes the default service (null: the one on standard error).
void setDefaultDialogService(DialogServiceFactory factory);

// Conveniences over dialogs().
void showError(const std::string& text, const std::string& caption = {});
void showWarning(const std::string& text, const std::string& caption = {});
void showInformation(const std::string& text, const std::string& caption = {});
// A confirmation with the given buttons (Yes/No when none are given); returns the modal result.
int ask(const std::string& text, std::vector<int> buttons = {mrYes, mrNo}, MsgType type = MsgType::Confirmation,
        const std::string& caption = {});
std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                     const std::string& value = {}, bool password = false);
std::optional<devices::SerialSettings> serialPortSettings(const SerialSettingsRequest& r);
void showLargeMessage(const std::string& text, int fontSize, bool errorSound = false);

// Qt message boxes (QMessageBox / QInputDialog) and the serial-port dialog (SerialSettingsDialog,
// shown through execModal; serialSettings is defined beside it), on the user-interface thread.
// The large message is the window the forms install (setLargeMessageWindow,
// platform/ui/widget_services.h); before they did, a message box. Defined in the widgets' library
// (kovra_ui): only what links it can make one.
class QtDialogs : public DialogService {
public:
    int message(const Message& m) override;
    std::optional<std::string> input(const InputRequest& r) override;
    std::optional<devices::SerialSettings> serialSettings(const SerialSettingsRequest& r) override;
    void largeMessage(const LargeMessage& m) override;
};

// Scripted answers for tests. A message with only an OK button needs no answer, nor does a large
// message (kept apart in largeShown); any other message, input or serial-port dialog without a
// scripted answer is a test fault (std::logic_error naming the text or the port).
class ScriptedDialogs : public DialogService {
public:
    std::vector<Message> shown;
    std::vector<LargeMessage> largeShown;
    std::vector<InputRequest> asked;
    std::vector<SerialSettingsRequest> serialAsked;
    std::deque<int> answers;
    std::deque<std::optional<std::string>> inputAnswers;
    std::deque<std::optional<devices::SerialSettings>> serialAnswers;
    // Where a large message goes once kept (unset: nowhere). A window test hands it to the window
    // of the Qt dialogs, so that its modal runner meets that window as at the station.
    std::function<void(const LargeMessage&)> largeWindow;

    int message(const Message& m) override;
    std::optional<std::string> input(const InputRequest& r) override;
    std::optional<devices::SerialSettings> serialSettings(const SerialSettingsRequest& r) override;
    void largeMessage(const LargeMessage& m) override;
    // Texts of the messages shown so far, in order; largeTexts: those of the large messages.
    std::vector<std::string> texts() const;
    std::vector<std::string> largeTexts() const;
};

// Installs a ScriptedDialogs for the lifetime of the object and puts the previous service back.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;
    ScriptedDialogs* operator->() { return script_; }
    ScriptedDialogs& operator*() { return *script_; }

private:
    ScriptedDialogs* script_;
    std::unique_ptr<DialogService> previous_;
};

} // namespace kovra::ui
