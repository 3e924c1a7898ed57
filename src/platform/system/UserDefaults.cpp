/*
 * UserDefaults keeps the program's settings as one JSON object in a file read and written through
 * QSettings with a format registered here; encode and decode turn each value kind into JSON and
 * back. Construction runs open(), which looks at the store's path before anything opens it, moves
 * a damaged store aside and starts a fresh one, or keeps settings in the in-memory map when it
 * cannot be moved. Every write goes to the QSettings object when there is one, else to that map,
 * and then through noteWrite, which warns at most once when the store cannot be written. Reads go
 * through object(), and the typed getters give nothing when the stored kind differs.
 */
#include "platform/system/UserDefaults.h"

#include "platform/system/LogCategories.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// The file holds one JSON object, key -> value. Texts, numbers and booleans
// are plain JSON; a list of texts is an array; data, URLs and dates are
// one-member objects {"data": base64}, {"url": text}, {"date": ISO 8601}.
// Unlike INI files this keeps every kind, one-element and empty lists included.
namespace {

// An Undefined result means the kind cannot be kept: writeJson leaves such values out and
// isStorable reports them as refused. Elements of a variant list are turned into texts with
// toString, so one without a text form becomes an empty text.
QJsonValue encode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(value.toStringList());
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(element.toString());
        return array;
    }
    case QMetaType::QByteArray:
        return QJsonObject{{"data", QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QUrl:
        return QJsonObject{{"url", value.toUrl().toString(QUrl::FullyEncoded)}};
    case QMetaType::QDateTime:
        return QJsonObject{{"date", value.toDateTime().toString(Qt::ISODateWithMs)}};
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and the infinities have no JSON form, so they are refused like an unknown kind.
        return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Undefined);
    }
    default:
        return QJsonValue(QJsonValue::Undefined);
    }
}

// The inverse of encode, except that a JSON number comes back as a qint64 when it is whole and
// fits, and as a double otherwise: 3 and 3.0 both read as qint64 3, 2.5 as the double 2.5.
QVariant decode(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // The minimum is the fallback toInteger gives for a number that is not a whole qint64, so
        // a stored value equal to that minimum also comes back as a double.
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min() && static_cast<double>(whole) == number)
            return whole;
        return number;
    }
    case QJsonValue::Array: {
        QStringList list;
        // Elements that are not texts become empty texts.
        for (const QJsonValue& element : value.toArray())
            list.append(element.toString());
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Only a one-member object under one of the three known names is a value; any other object
        // decodes as invalid and readJson leaves its key out.
        if (object.size() != 1)
            return {};
        if (object.contains("data"))
            return QByteArray::fromBase64(object.value("data").toString().toLatin1());
        if (object.contains("url"))
            return QUrl(object.value("url").toString());
        if (object.contains("date"))
            return QDateTime::fromString(object.value("date").toString(), Qt::ISODateWithMs);
        return {};
    }
    default:
        return {};
    }
}

// An empty or blank file reads as an empty store rather than a format error.
bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Not a store: QSettings reports a format error, and UserDefaults keeps the file aside.
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = decode(it.value());
        if (value.isValid())
            map.insert(it.key(), value);
    }
    return true;
}

// Values that encode refuses are left out here, so they are gone from the file after the next
// write; the result only tells whether the write call failed.
bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonValue value = encode(it.value());
        if (!value.isUndefined())
            object.insert(it.key(), value);
    }
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat() {
    // Registered once, on the first call, by the function-local static.
    static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
    return format;
}

// A settings file is a few kilobytes: anything far larger is not one.
constexpr qint64 kMaxStoreBytes = 16 * 1024 * 1024;

// What lies at the store's path, looked at without opening it (a pipe would block the open, a
// device could read for ever): empty when it is a regular file of a store's size or nothing,
// else what it is.
QString damageAt(const QByteArray& path) {
    // lstat, so that a link itself is seen before anything follows it.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    // A link is followed, as QSettings does; one that leads nowhere makes a new file.
    if (S_ISLNK(info.st_mode) && ::stat(path.constData(), &info) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISREG(info.st_mode))
        return info.st_size > kMaxStoreBytes ? QStringLiteral("far larger than a store") : QString();
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a pipe");
    return QStringLiteral("not a file");
}

// Moves what lies at `path` to "<path>.corrupt" (or "<path>.corrupt.2" and on), never over
// another file; the new name, or an empty one when it could not be moved.
QByteArray moveAside(const QByteArray& path) {
    // Tries ".corrupt", then ".corrupt.2" up to ".corrupt.100", and gives up with an empty name
    // when all of these exist.
    for (int n = 1; n <= 100; ++n) {
        QByteArray target = path + ".corrupt";
        if (n > 1)
            target += '.' + QByteArray::number(n);
        // RENAME_NOREPLACE makes the rename fail with EEXIST rather than replace a file already
        // kept; the loop then tries the next name.
        if (::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST)
            continue;
        // A file system that cannot refuse to replace: look first.
        struct stat info {};
        // EINVAL or ENOSYS means the flag is not supported there: a plain rename is then used, but
        // only when nothing is at the target. Any other error gives up.
        if ((errno != EINVAL && errno != ENOSYS) || ::lstat(target.constData(), &info) == 0 ||
            ::rename(path.constData(), target.constData()) != 0)
            return {};
        return target;
    }
    return {};
}

// Whether QSettings can write the store: it makes the missing folders, then writes a new file
// beside the store and renames it over.
bool canWrite(const QString& filePath) {
    // Walks up from the store's folder to the nearest one that exists, since QSettings would make
    // the missing ones inside it: for a store at ~/.config/A/B.json with A missing, ~/.config must
    // be writable and searchable. The file itself must be absent or writable.
    const QFileInfo info(filePath);
    QString folder = info.absolutePath();
    while (::access(QFile::encodeName(folder).constData(), F_OK) != 0 && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    return ::access(file.constData(), F_OK) != 0 || ::access(file.constData(), W_OK) == 0;
}

// The system's interface languages without "C", "POSIX" and empty names; "en" when none are left,
// so the list is never empty.
QStringList systemLanguages() {
    QStringList languages;
    for (const QString& language : QLocale::system().uiLanguages()) {
        if (language != QLatin1String("C") && language != QLatin1String("POSIX") && !language.isEmpty())
            languages.append(language);
    }
    if (languages.isEmpty())
        languages.append(QStringLiteral("en"));
    return languages;
}

} // namespace

// One instance, made on the first call; when the application has no organisation or application
// name set, fixed names are used in the path.
UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults([] {
        const QString organisation = QCoreApplication::organizationName().isEmpty()
                                         ? QStringLiteral("Kavrin")
                                         : QCoreApplication::organizationName();
        const QString application = QCoreApplication::applicationName().isEmpty()
                                        ? QStringLiteral("KavrinPlayer")
                                        : QCoreApplication::applicationName();
        // QSettings' own name for the user's store of this format, made without a QSettings,
        // which would open the file before it has been looked at.
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
               organisation + QLatin1Char('/') + application + QStringLiteral(".json");
    }());
    return defaults;
}

UserDefaults::UserDefaults(const QString& filePath) : m_path(filePath) {
    open();
}

// Writes out what is still pending before the store goes away.
UserDefaults::~UserDefaults() {
    if (m_settings)
        m_settings->sync();
}

// The order matters: the path is judged by damageAt before QSettings opens it, and what QSettings
// reports on reading is judged next; either way a damaged store is dropped before it can be
// written over.
void UserDefaults::open() {
    const QByteArray path = QFile::encodeName(m_path);
    QString damage = damageAt(path);
    if (damage.isEmpty()) {
        m_settings = std::make_unique<QSettings>(m_path, jsonFormat());
        if (m_settings->status() == QSettings::FormatError)
            damage = QStringLiteral("not a settings file");
        else if (m_settings->status() == QSettings::AccessError)
            damage = QStringLiteral("unreadable");
        if (!damage.isEmpty())
            m_settings.reset();
    }
    if (!damage.isEmpty()) {
        // Kept beside before anything is written over it.
        const QByteArray kept = moveAside(path);
        // Saved at once, as the calls that follow may change errno.
        const int error = errno;
        if (kept.isEmpty()) {
            qCWarning(
                platform::lcPlatform,
                "UserDefaults: the store %s is damaged (%s) and cannot be moved aside (%s); settings are "
                "kept only until the program quits",
                path.constData(), qPrintable(damage), std::strerror(error));
            // m_settings stays empty here, so every value from now on lives in m_memory; m_warned
            // keeps noteWrite from warning a second time.
            m_writable = false;
            m_warned = true;
            return;
        }
        qCWarning(platform::lcPlatform, "UserDefaults: the store %s was damaged (%s); it is kept as %s",
                  path.constData(), qPrintable(damage), kept.constData());
        // Nothing lies at the path after the move, so this store starts empty.
        m_settings = std::make_unique<QSettings>(m_path, jsonFormat());
    }
    m_writable = canWrite(m_path);
}

// Quiet when a warning was already given, or when the store is writable and QSettings reports no
// error; otherwise warns once for the life of this object.
void UserDefaults::noteWrite() {
    if (m_warned || (m_writable && m_settings && m_settings->status() == QSettings::NoError))
        return;
    m_warned = true;
    qCWarning(platform::lcPlatform,
              "UserDefaults: the store %s cannot be written; settings are kept only until the program quits",
              QFile::encodeName(m_path).constData());
}

QString UserDefaults::filePath() const {
    // QSettings' own name for the file while it is open, else the path the object was made with.
    return m_settings ? m_settings->fileName() : m_path;
}

bool UserDefaults::isStorable(const QVariant& value) {
    return !encode(value).isUndefined();
}

QVariant UserDefaults::storedValue(const QString& key) const {
    // Without a store, values come from the in-memory map.
    if (!m_settings)
        return m_memory.value(key);
    return m_settings->contains(key) ? m_settings->value(key) : QVariant();
}

// A stored value comes first; only an absent kAppleLanguages key falls back to the system's
// languages, which are never written.
QVariant UserDefaults::object(const QString& key) const {
    if (QVariant value = storedValue(key); value.isValid())
        return value;
    if (key == QLatin1String(kAppleLanguages))
        return systemLanguages();
    return {};
}

// True also for kAppleLanguages when nothing is stored under it, since object() then gives the
// system's languages.
bool UserDefaults::contains(const QString& key) const {
    return object(key).isValid();
}

// No conversion between kinds: a number stored under `key` makes this give nullopt, as does an
// absent key.
std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> UserDefaults::stringArray(const QString& key) const {
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return value.toStringList();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

// Integer and floating kinds, as set and decode leave them; a Bool is not a number here.
std::optional<double> UserDefaults::number(const QString& key) const {
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// A stored Bool, or any number read as non-zero: 0 gives false, 2.5 gives true; texts and other
// kinds give nullopt.
std::optional<bool> UserDefaults::boolean(const QString& key) const {
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (const std::optional<double> n = number(key))
        return *n != 0.0;
    return std::nullopt;
}

bool UserDefaults::set(const QString& key, const QVariant& value) {
    // An invalid value removes the key and counts as done.
    if (!value.isValid()) {
        removeObject(key);
        return true;
    }
    // A refused kind is reported and nothing is written, so the old value under `key` stays.
    if (!isStorable(value)) {
        qCWarning(platform::lcPlatform, "UserDefaults: cannot store a value of kind %s under \"%s\"",
                  value.metaType().name(), qPrintable(key));
        return false;
    }
    // For example a Short 7 is kept as qint64 7, a Float 1.5 as the double 1.5, and a variant list
    // as a list of texts.
    QVariant stored = value;
    // Keep the stored kinds few: any list is a list of texts, any whole number a 64-bit one.
    if (value.typeId() == QMetaType::QVariantList)
        stored = value.toStringList();
    else if (value.typeId() == QMetaType::Float)
        stored = value.toDouble();
    else if (value.typeId() != QMetaType::Bool && value.typeId() != QMetaType::Double &&
             encode(value).isDouble())
        stored = value.toLongLong();
    // Without a store the value lives only in memory until the program quits.
    if (m_settings)
        m_settings->setValue(key, stored);
    else
        m_memory.insert(key, stored);
    noteWrite();
    return true;
}

// Removes `key` from the store or from the in-memory map, whichever is in use.
void UserDefaults::removeObject(const QString& key) {
    if (m_settings)
        m_settings->remove(key);
    else
        m_memory.remove(key);
    noteWrite();
}

// A failed write shows in the QSettings status, which noteWrite then reports once.
void UserDefaults::synchronize() {
    if (m_settings)
        m_settings->sync();
    noteWrite();
}
