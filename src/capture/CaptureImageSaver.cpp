/*
 * Saves a captured picture as a JPEG named after a caption, by default in the desktop folder,
 * optionally scaled into grayscale first. save finds the folder, builds the file name, converts
 * the picture, logs the target as a file URL and writes it through ImageWriter, gathering folder,
 * path, error and success in a Result. saveInBackground runs the same save through BackgroundWork
 * and hands the Result to done; alertFailure turns a failed Result into an alert.
 */
#include "capture/CaptureImageSaver.h"

#include "platform/system/BackgroundWork.h"
#include "platform/system/LogCategories.h"
#include "platform/ui/showAlert.h"

#include "platform/system/Localization.h"
#include "platform/ui/ImageWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Alert texts, keys of the string table "Localizable".
constexpr char kUnknownError[] = "Unknown error";
constexpr char kFileNotSaved[] = "The file “%1” could not be saved in the folder “%2”.";

} // namespace

QString CaptureImageSaver::desktopLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// An empty return means failure, and error, when given, receives the reason; a missing desktop
// folder is made together with its parents.
QString CaptureImageSaver::desktopFolder(QString* error) {
    const QString path = desktopLocation();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("there is no desktop folder");
        return {};
    }
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("the desktop folder %1 cannot be made").arg(path);
        return {};
    }
    return path;
}

// The picture is stretched to exactly width × height with no regard for its aspect ratio, e.g.
// 1920×1080 drawn into 640×640; the black fill shows through where the source is transparent.
QImage CaptureImageSaver::grayImage(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    QImage gray(width, height, QImage::Format_Grayscale8);
    if (gray.isNull())
        return {};
    gray.fill(Qt::black);
    QPainter painter(&gray);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), image);
    painter.end();
    return gray;
}

QString CaptureImageSaver::fileName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        // Only these two characters are replaced, so "clip/01" becomes "clip_01.jpg" and
        // everything else in the name stays as given.
        if (c == QLatin1Char('/') || c == QChar(0))
            c = QLatin1Char('_');
    }
    return safe + QStringLiteral(".jpg");
}

// width and height matter only when mono is set; otherwise the picture is written at its own size.
CaptureImageSaver::Result CaptureImageSaver::save(const QImage& image, const QString& name, int width,
                                                  int height, bool mono, const QString& folder) {
    Result result;
    result.folder = folder;
    if (result.folder.isEmpty()) {
        result.folder = desktopFolder(&result.error);
        if (result.folder.isEmpty())
            return result;
    }
    // The path is set before the picture is converted, so a later failure still names the file in
    // alertFailure.
    result.path = QDir(result.folder).filePath(fileName(name));
    const QImage data = mono ? grayImage(image, width, height) : image;
    if (data.isNull()) {
        result.error = QStringLiteral("there is no picture to write");
        return result;
    }
    platform::logLine(platform::lcCapture(), QUrl::fromLocalFile(result.path).toString());
    result.ok = ImageWriter::writeJpegAtomically(data, result.path, &result.error);
    if (!result.ok) {
        platform::logLine(platform::lcCapture(), result.error);
    }
    return result;
}

void CaptureImageSaver::saveInBackground(const QImage& image, const QString& name, int width, int height,
                                         bool mono, const QString& folder, QObject* context,
                                         std::function<void(const Result&)> done) {
    // The arguments are captured by value, so save works on its own copies after the caller has
    // returned.
    BackgroundWork::run<Result>([=] { return save(image, name, width, height, mono, folder); }, context,
                                std::move(done));
}

void CaptureImageSaver::alertFailure(const Result& result) {
    // After a failed folder lookup the path is empty, so the message names no file and the added
    // error line gives the reason.
    const QString file = result.path.isEmpty() ? QString() : QFileInfo(result.path).fileName();
    QString message = localized(kFileNotSaved).arg(file, result.folder);
    if (!result.error.isEmpty())
        message += QLatin1Char('\n') + result.error;
    showAlert(QString::fromLatin1(kUnknownError), message);
}
