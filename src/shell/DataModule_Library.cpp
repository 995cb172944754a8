/*
 * Owns the application's database session and its translated texts. The constructor fills the
 * session's parameters from defaults and environment settings and loads an optional translation
 * file, but opens no connection. Connect does that later: it attaches the connection, then
 * prepares it in a fixed order of role, NLS settings and company. Text lookups fall back to the
 * built-in wording when no translation applies.
 */
#include "shell/DataModule_Library.h"

#include "platform/db/query.h"
#include "platform/engines/connector.h"
#include "platform/ui/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdlib>
#include <regex>

namespace kovra::shell {

// The constructor does not set this; the destructor clears it if it points to the object being
// destroyed.
TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Chooses the encoding from the bytes: a UTF-16 byte order mark decides at once, otherwise UTF-8
// is tried first. "não" in Windows-1252 has byte E3 before "o", which is invalid UTF-8, so it
// moves on to the single-byte encodings.
QString decode(const QByteArray& bytes, const QString& path)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16);
        // Converting to QString is what runs the decoder, so hasError has a meaning only after
        // this line.
        QString s = d.decode(bytes);
        if (!d.hasError())
            return s;
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString s = utf8.decode(bytes);
        if (!utf8.hasError())
            return s;
        // Files written on the plant's stations are usually Windows-1252.
        if (auto named = QStringDecoder("windows-1252"); named.isValid())
            return named.decode(bytes);
        // Latin-1 has a character for each byte value, so this last resort cannot fail.
        QStringDecoder latin1(QStringConverter::Latin1);
        return latin1.decode(bytes);
    }
    // Reached only when data after a UTF-16 mark is malformed; the other branch always returns.
    throw OperatorError("Arquivo de tradução ilegível: " + path.toStdString());
}

} // namespace

void TcxLocalizer::LoadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw OperatorError("Não foi possível ler o arquivo de tradução " + path.toStdString() + ": " +
                            f.errorString().toStdString());
    // Decoded before the old sections are cleared, so an unreadable file leaves the previous
    // translation in place.
    const QString text = decode(f.readAll(), path);
    sections_.clear();
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections_.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const auto eq = line.indexOf(u'=');
        // Skips lines without "=" (-1), with an empty name (0) or ahead of the first section. The
        // split is at the first "=", so "a=b=c" gives "a" the value "b=c".
        if (eq <= 0 || sections_.empty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Quotes let a value keep outer spaces. The size test leaves a lone quote alone, as it
        // would match both ends.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        sections_.back().second[line.left(eq).trimmed()] = value;
    }
    FileName = path;
}

std::vector<QString> TcxLocalizer::languages() const
{
    std::vector<QString> out;
    for (const auto& s : sections_)
        out.push_back(s.first);
    return out;
}

QString TcxLocalizer::text(const QString& name, const QString& builtIn) const
{
    // LanguageIndex counts sections from 1 in file order, so 1 reads sections_[0].
    if (!Active || LanguageIndex < 1 || LanguageIndex > static_cast<int>(sections_.size()))
        return builtIn;
    const auto& map = sections_[static_cast<size_t>(LanguageIndex - 1)].second;
    auto it = map.find(name);
    return it == map.end() ? builtIn : it->second;
}

int TsiLangDispatcher::ActiveLanguage() const { return ui::language(); }

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    ui::setLanguage(language >= 1 && language <= 3 ? language : 1);
}

std::vector<std::string> TDataModule_Library::DefaultParams()
{
    return {"NET PROTOCOL=TNS",          "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8",
            "LANGDRIVER=BLLT1PT0",       "SQLQRYMODE=SERVER",    "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
            "SCHEMA CACHE TIME=-1",      "MAX ROWS=-1",          "BATCH COUNT=200",
            "ENABLE SCHEMA CACHE=FALSE", "SCHEMA CACHE DIR=",    "ENABLE BCD=FALSE",
            "ENABLE INTEGERS=FALSE",     "LIST SYNONYMS=NONE",   "ROWSET SIZE=20",
            "BLOBS TO CACHE=6144",       "BLOB SIZE=8192",       "DEFAULT COMPANY=1"};
}

TDataModule_Library::TDataModule_Library(QObject* owner, const QString& hostFolder) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.SetActiveLanguage(1);
    Database1 = db::Session::create(db::kDataBase);
    auto& params = Database1->params();
    // Replaces the whole list, so it must come before the environment values are set.
    params = DefaultParams();
    // Where the deployment names the server, user and password, they complete the defaults.
    for (const char* name : {"SERVER NAME", "USER NAME", "PASSWORD"}) {
        // "SERVER NAME" is read from KOVRA_DB_SERVER_NAME; an unset variable leaves the parameters
        // as they are.
        std::string env = std::string("KOVRA_DB_") + name;
        for (auto& c : env)
            if (c == ' ')
                c = '_';
        if (const char* v = std::getenv(env.c_str()))
            Database1->setParam(name, v);
    }
    DataModuleCreate(hostFolder);
}

TDataModule_Library::~TDataModule_Library()
{
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
    if (Database1) {
        Database1->close();
        Database1->unregister();
    }
}

void TDataModule_Library::DataModuleCreate(const QString& hostFolder)
{
    const QString folder = hostFolder.isEmpty() ? QCoreApplication::applicationDirPath() : hostFolder;
    const QString path = QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini"));
    // The file is optional: without it the localizer is not activated here.
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.LoadFromFile(path);
    cxLocalizer.LanguageIndex = 1;
    cxLocalizer.Active = true;
}

void TDataModule_Library::Connect(const Connector& connector)
{
    // Closing first lets Connect serve as a reconnect; if no new connection is made, the session
    // stays closed.
    Database1->close();
    std::shared_ptr<db::Connection> conn;
    if (connector) {
        conn = connector(*Database1);
    } else {
        const std::string server = Database1->param("SERVER NAME");
        if (server.empty())
            throw DatabaseError(std::string(db::kDataBase) + ": no SERVER NAME parameter");
        conn = engines::connect(server);
    }
    if (!conn)
        throw DatabaseError(std::string(db::kDataBase) + ": no connection established");
    // Must precede Database1AfterConnect, whose queries run through this session.
    Database1->setConnection(conn);
    Database1AfterConnect();
}

void TDataModule_Library::Database1AfterConnect()
{
    // The role's password is a deployment setting; it never appears in a message or a log.
    const char* setting = std::getenv(kRolePasswordSetting);
    const std::string password = setting ? setting : "";
    if (!password.empty()) {
        // SET ROLE takes no bind variable, so the password becomes part of the statement text. The
        // pattern holds it to a single word of 1 to 128 characters; a space or quote would change
        // the statement.
        static const std::regex shape(R"(^[A-Za-z0-9_#$]{1,128}$)");
        if (!std::regex_match(password, shape))
            throw OperatorError(std::string("A senha do papel KOVRA_USER (") + kRolePasswordSetting +
                                ") contém caracteres inválidos.");
        try {
            db::Query q(Database1);
            q.setSql({"SET ROLE KOVRA_USER IDENTIFIED BY " + password});
            q.execSql();
        } catch (const std::exception& e) {
            std::string msg = e.what();
            // The pattern admits no "*", so the mask can never match the password again and the
            // loop ends.
            for (auto p = msg.find(password); p != std::string::npos; p = msg.find(password, p))
                msg.replace(p, password.size(), "********");
            throw DatabaseError(msg);
        }
    }
    {
        db::Query q(Database1);
        q.setSql({"BEGIN KOVRA.SET_NLS_PARAMETERS; END;"});
        q.execSql();
    }
    double empresa = 1;
    const std::string texto = Database1->param("DEFAULT COMPANY");
    try {
        size_t used = 0;
        std::string t = texto;
        for (auto& c : t)
            if (c == ',')
                c = '.';
        double v = std::stod(t, &used);
        // The whole text must be a number: "2,5" gives 2.5, while "12abc" stops after 2 of 5
        // characters and keeps 1. Empty text makes stod throw, which also gives 1.
        if (used == t.size())
            empresa = v;
    } catch (const std::exception&) {
        empresa = 1;
    }
    SetEmpresa(empresa);
}

// Connect applies the default company to each new connection, so a company chosen through this
// call must be set again after a reconnect.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q(Database1);
    q.setSql({"BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;"});
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.execSql();
}

} // namespace kovra::shell
