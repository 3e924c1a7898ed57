/*
 * Turns failed downloads, firmware version page fetches and package unpacks into localized
 * messages for the user. Network errors get their reason from transportText. File errors go
 * through problemOf, folderProblem and fileText, and lines() puts a localized headline above the
 * reason. download and unpack return no message for success or cancellation.
 */
#include "settings/FailureText.h"

#include "platform/system/FileManager.h"
#include "platform/system/Localization.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// The %1 is filled with the HTTP status code by arg().
constexpr char kServerStatus[] = "The server answered with error %1.";
constexpr char kTooManyRedirects[] = "The server redirected the request too many times.";
constexpr char kStalled[] = "The server stopped sending data.";
constexpr char kTooSlow[] = "The server did not send the whole page in time.";
constexpr char kBrokenOff[] = "The connection broke off before the whole file arrived.";
// kCheckConnection is the fallback reason for network failures without a more specific text.
constexpr char kCheckConnection[] = "인터넷 연결을 확인해 주세요.";
constexpr char kCardFull[] = "There is not enough free space on the memory card.";
constexpr char kDiskFull[] = "There is not enough free space to save the file.";
constexpr char kCardMissing[] = "The memory card cannot be found.";
constexpr char kFolderMissing[] = "The destination folder cannot be found.";
constexpr char kNotWritable[] = "The file could not be written: no permission or a read-only disk.";
constexpr char kNotWritten[] = "The file could not be written.";
constexpr char kDownloadFailed[] = "다운로드가 실패되었습니다. 다시 시도해 주세요.";
constexpr char kDamaged[] = "The downloaded package is damaged or is not a zip archive.";
constexpr char kUnsafe[] =
    "The package holds links or names that lead outside the memory card, so it was not unpacked.";
constexpr char kReserved[] =
    "The package holds a file named like the player's own temporary files, so it was not unpacked.";
constexpr char kTooLarge[] = "The package is too large to unpack.";
constexpr char kNotUnpacked[] = "The package could not be unpacked; the memory card was left as it was.";
constexpr char kPageUnreadable[] = "The firmware version page could not be read.";

// Only the headline is localized here; the reason comes in already localized from the caller.
QString lines(const char* what, const QString& why) {
    return localized(what) + QLatin1Char('\n') + why;
}

// Only three transport errors have their own text. Deadline, too large, no connection, Other and
// None all fall through to kCheckConnection.
QString transportText(HttpTransportError error) {
    switch (error) {
    case HttpTransportError::TimedOut:
        return localized(kStalled);
    case HttpTransportError::TooManyRedirects:
        return localized(kTooManyRedirects);
    case HttpTransportError::BrokenOff:
        return localized(kBrokenOff);
    case HttpTransportError::DeadlinePassed:
    case HttpTransportError::TooLarge:
    case HttpTransportError::NoConnection:
    case HttpTransportError::Other:
    case HttpTransportError::None:
        break;
    }
    return localized(kCheckConnection);
}

enum class FileProblem { Missing, Full, ReadOnly, Other };

// The errno values are grouped into a missing path or device, no space or quota, and read-only or
// denied access. Anything else, including 0, is Other.
FileProblem problemOf(int systemError) {
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return FileProblem::Missing;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileProblem::Full;
    case EROFS:
    case EACCES:
    case EPERM:
        return FileProblem::ReadOnly;
    default:
        return FileProblem::Other;
    }
}

// What is wrong with `folder` after a write into it failed with `error`.
FileProblem folderProblem(const QString& folder, QFileDevice::FileError error) {
    // A missing folder is checked first, so a vanished card is reported as missing rather than
    // full. After that come Qt's resource error, the file system's read-only flag and free space,
    // and last permissions.
    if (!QFileInfo(folder).isDir())
        return FileProblem::Missing;
    if (error == QFileDevice::ResourceError)
        return FileProblem::Full;
    if (const std::optional<FileManager::FileSystemAttributes> system =
            FileManager::attributesOfFileSystem(folder)) {
        if (system->readOnly)
            return FileProblem::ReadOnly;
        if (system->free == 0)
            return FileProblem::Full;
    }
    if (error == QFileDevice::PermissionsError || !FileManager::isWritableFile(folder))
        return FileProblem::ReadOnly;
    return FileProblem::Other;
}

// onCard changes the wording only for a missing target and for lack of space.
QString fileText(FileProblem problem, bool onCard) {
    switch (problem) {
    case FileProblem::Missing:
        return localized(onCard ? kCardMissing : kFolderMissing);
    case FileProblem::Full:
        return localized(onCard ? kCardFull : kDiskFull);
    case FileProblem::ReadOnly:
        return localized(kNotWritable);
    case FileProblem::Other:
        break;
    }
    return localized(kNotWritten);
}

} // namespace

namespace FailureText {

// For success or cancellation there is no message. Every other failure gets a reason, and on the
// card the kDownloadFailed headline as well.
std::optional<QString> download(const HttpDownloadResponse& response, const QString& folder, bool onCard) {
    QString why;
    switch (response.failure) {
    case HttpDownloadResponse::Failure::None:
    case HttpDownloadResponse::Failure::Cancelled:
        return std::nullopt;
    case HttpDownloadResponse::Failure::Status:
        // A status failure without a code shows 0.
        why = localized(kServerStatus).arg(response.statusCode.value_or(0));
        break;
    case HttpDownloadResponse::Failure::Transport:
        why = transportText(response.transportError);
        break;
    case HttpDownloadResponse::Failure::File: {
        const FileProblem problem = problemOf(response.systemError);
        // errno is used only when it is set and falls into a known group; otherwise the folder
        // itself is inspected. For example, ENOSPC on the card gives kCardFull, and errno 0 with
        // the folder gone gives kCardMissing.
        why = fileText(response.systemError && problem != FileProblem::Other
                           ? problem
                           : folderProblem(folder, response.fileError),
                       onCard);
        break;
    }
    case HttpDownloadResponse::Failure::Refused:
        // A refused download gets only the general failure line, with no reason.
        return localized(kDownloadFailed);
    }
    // Off the card the reason stands alone; on the card it sits under the headline.
    return onCard ? lines(kDownloadFailed, why) : why;
}

// A status outside 200–299 gives the headline and the code. A status inside that range, or a body
// too large, gives the headline alone, and a passed deadline adds kTooSlow. No connection, Other
// and None give only kCheckConnection. The remaining transport errors add their transportText
// reason.
QString versionPage(const HttpResponse& reply) {
    if (reply.statusCode && (*reply.statusCode < 200 || *reply.statusCode >= 300))
        return lines(kPageUnreadable, localized(kServerStatus).arg(*reply.statusCode));
    if (reply.statusCode || reply.transportError == HttpTransportError::TooLarge)
        return localized(kPageUnreadable);
    if (reply.transportError == HttpTransportError::DeadlinePassed)
        return lines(kPageUnreadable, localized(kTooSlow));
    if (reply.transportError == HttpTransportError::NoConnection ||
        reply.transportError == HttpTransportError::Other || reply.transportError == HttpTransportError::None)
        return localized(kCheckConnection);
    return lines(kPageUnreadable, transportText(reply.transportError));
}

QString unreadableVersionPage() {
    return localized(kPageUnreadable);
}

// Every failure except None and Cancelled gets kNotUnpacked as its headline.
std::optional<QString> unpack(const UnzipResult& result) {
    QString why;
    switch (result.failure) {
    case UnzipResult::Failure::None:
    case UnzipResult::Failure::Cancelled:
        return std::nullopt;
    case UnzipResult::Failure::Damaged:
        why = localized(kDamaged);
        break;
    case UnzipResult::Failure::Unsafe:
        why = localized(kUnsafe);
        break;
    case UnzipResult::Failure::Reserved:
        why = localized(kReserved);
        break;
    case UnzipResult::Failure::TooLarge:
        why = localized(kTooLarge);
        break;
    case UnzipResult::Failure::NoSpace:
        // Lack of space while unpacking always uses the card wording.
        why = localized(kCardFull);
        break;
    case UnzipResult::Failure::CannotWrite:
        // An errno of 0, or one outside the known groups, gives kNotWritten.
        why = fileText(problemOf(result.systemError), true);
        break;
    }
    return lines(kNotUnpacked, why);
}

} // namespace FailureText
