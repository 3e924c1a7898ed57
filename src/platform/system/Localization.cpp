/*
 * Installs the program's string table and the toolkit's translations for one language, and looks
 * up translated texts. setLocalizationLanguage removes whatever is installed and resets the
 * default locale, then loads "Localizable_<code>" from the bundle's translations folder and, when
 * one exists, the toolkit's "qtbase_<code>". loadInterfaceLanguage takes the first stored
 * preferred language, falls back to English when its table is missing, and fixes the language list
 * that interfaceLanguages answers from then on. All of this state lives in one function-local
 * static table.
 */
#include "platform/system/Localization.h"

#include "platform/system/Bundle.h"
#include "platform/system/LogCategories.h"
#include "platform/system/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// The translation context every lookup uses; entries in the string tables must be filed under it.
constexpr char kContext[] = "Localizable";

// The unique_ptrs keep each installed translator alive; each is removed from the application
// before it is reset.
struct LoadedTable {
    std::unique_ptr<QTranslator> translator;
    // The toolkit's own texts (file dialogs, standard buttons) in the same language.
    std::unique_ptr<QTranslator> toolkit;
    QString language;
    // The languages fixed at start-up; absent until loadInterfaceLanguage runs.
    std::optional<QStringList> interfaceLanguages;
};

LoadedTable& loadedTable() {
    static LoadedTable table;
    return table;
}

} // namespace

QString localized(const QString& key) {
    return localized(key.toUtf8().constData());
}

// A null key gives an empty string, not the key.
QString localized(const char* key) {
    if (!key)
        return {};
    // translate() answers the key itself when no table holds it.
    return QCoreApplication::translate(kContext, key);
}

bool setLocalizationLanguage(const QString& language) {
    LoadedTable& table = loadedTable();
    // The old translators are removed first, so a failed load afterwards leaves untranslated texts
    // and the system locale.
    for (std::unique_ptr<QTranslator>* loaded : {&table.translator, &table.toolkit}) {
        if (*loaded) {
            QCoreApplication::removeTranslator(loaded->get());
            loaded->reset();
        }
    }
    table.language.clear();
    QLocale::setDefault(QLocale::system());
    // Only the primary subtag is kept, lower-cased: "pt-BR" and "PT_br" both give "pt". An empty
    // code also forgets the fixed language list.
    const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (code.isEmpty())
        table.interfaceLanguages.reset();
    if (code.isEmpty() || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QDir(Bundle::resourcePath()).filePath(QStringLiteral("translations"));
    if (!translator->load(QStringLiteral("Localizable_") + code, folder)) {
        qCWarning(platform::lcPlatform, "Localizable: no string table for \"%s\" in %s", qUtf8Printable(code),
                  qUtf8Printable(folder));
        return false;
    }
    qCInfo(platform::lcPlatform, "Localizable: string table \"%s\" loaded from %s", qUtf8Printable(code),
           qUtf8Printable(translator->filePath()));
    QCoreApplication::installTranslator(translator.get());
    table.translator = std::move(translator);
    table.language = code;
    // Dates and names the toolkit writes (a file dialog's columns) follow the language too.
    QLocale::setDefault(QLocale(code));
    // English needs no catalogue; a missing one leaves the toolkit's texts in English.
    auto toolkit = std::make_unique<QTranslator>();
    if (toolkit->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(toolkit.get());
        table.toolkit = std::move(toolkit);
    }
    return true;
}

// Stored ["fr-CA", "en"] gives "fr" and fixes the list as ["fr"]; stored ["de", "en"] gives "de"
// and keeps both entries; nothing stored gives "en" and ["en"]. A language without a table falls
// back to English.
QString loadInterfaceLanguage() {
    std::optional<QStringList> languages =
        UserDefaults::standard().stringArray(QString::fromLatin1(UserDefaults::kAppleLanguages));
    QString language = QStringLiteral("en");
    if (languages && !languages->isEmpty() && !languages->first().isEmpty())
        language = languages->first().section(QLatin1Char('-'), 0, 0).toLower();
    // The list as the window player normalises the stored one when it loads.
    if (!languages || languages->isEmpty())
        languages = QStringList{QStringLiteral("en")};
    else if (languages->first().contains(QLatin1Char('-')))
        languages = QStringList{languages->first().section(QLatin1Char('-'), 0, 0)};
    if (!setLocalizationLanguage(language)) {
        setLocalizationLanguage(QStringLiteral("en"));
        language = QStringLiteral("en");
    }
    loadedTable().interfaceLanguages = languages;
    return language;
}

QString localizationLanguage() {
    return loadedTable().language;
}

// Before loadInterfaceLanguage runs, or after an empty code was set, the stored preference is read
// again on each call.
std::optional<QStringList> interfaceLanguages() {
    if (const std::optional<QStringList>& fixed = loadedTable().interfaceLanguages)
        return fixed;
    return UserDefaults::standard().stringArray(QString::fromLatin1(UserDefaults::kAppleLanguages));
}

// True only for a list that is exactly ["ko"]: a stored ["ko-KR"] is fixed at start-up as ["ko"]
// and counts, while ["ko", "en"] does not.
bool isKoreanInterface() {
    return interfaceLanguages() == QStringList{QStringLiteral("ko")};
}
