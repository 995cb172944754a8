#pragma once
// The library's data module: the database Database1 on which every query of the library runs
// (alias "Data_Base"), the language dispatcher of the window texts, and the control localizer
// loaded from the optional "traducaodevexpress.ini" beside the host program.
#include "platform/db/session.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kovra::shell {

// Built-in texts of the controls translated from the localizer file. The file is an ini file with
// one section per language and "NAME=text" lines; language index 1 is the file's first section
// (index 0, or an inactive localizer, leaves the built-in texts).
class TcxLocalizer {
public:
    // Loads the file; a file that cannot be read or decoded raises OperatorError naming it.
    void LoadFromFile(const QString& path);
    bool Active = false;
    int LanguageIndex = 0;
    QString FileName;
    std::vector<QString> languages() const;
    // The translated text of a control string, or the built-in text when there is none.
    QString text(const QString& name, const QString& builtIn) const;

private:
    std::vector<std::pair<QString, std::map<QString, QString>>> sections_;
};

// Language dispatcher: 1 Portuguese, 2 Spanish, 3 English (window texts, see platform/ui/translation.h).
class TsiLangDispatcher {
public:
    int ActiveLanguage() const;
    void SetActiveLanguage(int language); // anything but 1..3 gives 1
    static std::vector<std::string> Languages() { return {"Portuguese", "Spanish", "English"}; }
};

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // hostFolder: the folder of the host's executable (the application's folder when empty).
    explicit TDataModule_Library(QObject* owner = nullptr, const QString& hostFolder = {});
    ~TDataModule_Library() override;

    TsiLangDispatcher siLangDispatcher_Main;
    std::shared_ptr<db::Session> Database1;
    TcxLocalizer cxLocalizer;

    // Default parameters of Database1 when it connects by itself (before DBSync, or without a host).
    static std::vector<std::string> DefaultParams();

    // Connects Database1 by its own parameters and runs Database1AfterConnect. The connector
    // turns the parameter list into a connection (by default: the embedded engine on the file
    // named by SERVER NAME).
    using Connector = std::function<std::shared_ptr<db::Connection>(const db::Session&)>;
    void Connect(const Connector& connector = {});
    void Database1AfterConnect();

    // Makes codigo_empresa the session's current company.
    void SetEmpresa(double codigo_empresa);

    // The deployment setting that holds the password of the role KOVRA_USER (never shown or logged).
    static constexpr const char* kRolePasswordSetting = "KOVRA_ROLE_PASSWORD";

private:
    void DataModuleCreate(const QString& hostFolder);
};

// The module-level reference (set while the data module lives).
extern TDataModule_Library* DataModule_Library;

} // namespace kovra::shell
