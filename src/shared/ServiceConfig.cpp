/*
 * Reads the maker's service addresses from the bundled "config.json", or from the object a test
 * has set in its place. Every lookup reads the file again, because nothing is cached.
 * serviceAddress takes one text, serviceList takes an array of non-empty texts, and
 * makerWebPageUrl picks one of two address keys by the interface language.
 */
#include "shared/ServiceConfig.h"

#include "platform/system/Bundle.h"
#include "platform/system/Localization.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A function-local static, so the override exists before its first use; nullopt means the file is
// read.
std::optional<QJsonObject>& configOverride() {
    static std::optional<QJsonObject> config;
    return config;
}

QJsonObject serviceConfig() {
    if (configOverride())
        return *configOverride();
    // A missing resource, a file that cannot be opened, or text that is not a JSON object each
    // give an empty object. Every key then reads as empty, which means not configured.
    const std::optional<QString> path = Bundle::pathForResource(QStringLiteral("config.json"));
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 1 MiB is read. A longer file is cut off, cannot be parsed, and so gives the empty
    // object.
    return QJsonDocument::fromJson(file.read(1024 * 1024)).object();
}

} // namespace

QString serviceAddress(const QString& key) {
    // A key holding a number, an array or nothing gives the empty text, because toString() only
    // converts strings.
    return serviceConfig().value(key).toString().trimmed();
}

QStringList serviceList(const QString& key) {
    QStringList list;
    for (const QJsonValue& value : serviceConfig().value(key).toArray()) {
        // Non-string and empty entries are dropped, so the list never holds an empty address.
        if (value.isString() && !value.toString().isEmpty())
            list.append(value.toString());
    }
    return list;
}

QUrl makerWebPageUrl() {
    // When no languages are known the list is empty, and the domestic page is chosen.
    const QStringList languages = interfaceLanguages().value_or(QStringList());
    if (languages.contains(QStringLiteral("en")) || languages.contains(QStringLiteral("ja")))
        return QUrl(serviceAddress(QStringLiteral("webPage")));
    return QUrl(serviceAddress(QStringLiteral("webPageDomestic")));
}

void setServiceConfigOverride(const std::optional<QJsonObject>& config) {
    configOverride() = config;
}
