/*
 * Carries out JSON GET requests and streamed file downloads over one shared QNetworkAccessManager.
 * Http::request makes a JsonRequest that deletes itself: it collects the body up to
 * Http::kMaximumReplySize, sorts the outcome into an HttpResponse, and calls its completion unless
 * the context it was given has been destroyed. Http::download makes an HttpDownload that writes
 * each chunk into a PartialFile beside the destination, then commits that file on a worker thread
 * through BackgroundWork. Every ending of a download goes through fail() or the commit's result
 * callback, and then through finish(), whose m_finished guard lets the completion run at most
 * once. makeRequest reads the transfer timeout from a function-local static, so setTransferTimeout
 * only affects requests built after it.
 */
#include "platform/system/Http.h"

#include "platform/system/BackgroundWork.h"
#include "platform/system/PartialFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonParseError>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// One stall limit shared by all later requests; setTransferTimeout writes to it through this
// reference.
int& transferTimeoutMs() {
    // What the original HTTP layer waits for a silent server.
    static int timeout = 60000;
    return timeout;
}

// Made on first use as a child of the application object; the QPointer lets a new manager be made
// if that one has been deleted.
QNetworkAccessManager& manager() {
    static QPointer<QNetworkAccessManager> instance;
    if (!instance)
        instance = new QNetworkAccessManager(QCoreApplication::instance());
    return *instance;
}

// NoLessSafeRedirectPolicy follows redirects but refuses one from HTTPS to HTTP; that refusal
// arrives as InsecureRedirectError, which is reported as TooManyRedirects.
QNetworkRequest makeRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs());
    return request;
}

// Absent when no HTTP header arrived (no connection, host not found); present for any answer, 4xx
// and 5xx included.
std::optional<int> statusCodeOf(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

// For example, 200 and 204 count as success; 304 and 404 do not.
bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

// Qt's transfer timeout aborts the reply, so OperationCanceledError is read as TimedOut. Callers
// that abort on purpose (size limit, deadline, cancel) check their own flags first or disconnect
// before aborting, so those aborts are not reported as TimedOut.
HttpTransportError transportErrorOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return HttpTransportError::None;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return HttpTransportError::TooManyRedirects;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout aborts the reply
        return HttpTransportError::TimedOut;
    case QNetworkReply::RemoteHostClosedError:
        return HttpTransportError::BrokenOff;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpTransportError::NoConnection;
    default:
        return HttpTransportError::Other;
    }
}

// Reads one GET reply whole, bounded by Http::kMaximumReplySize.
class JsonRequest : public QObject {
public:
    // The parent is the manager, so the request lives until onFinished calls deleteLater; the
    // reply is reparented to this object and is deleted with it.
    JsonRequest(const QUrl& url, QObject* context, std::function<void(const HttpResponse&)> completion,
                int deadlineMs)
        : QObject(&manager()), m_context(context), m_completion(std::move(completion)) {
        m_response.url = url;
        m_reply = manager().get(makeRequest(url));
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::readyRead, this, &JsonRequest::onReadyRead);
        connect(m_reply, &QNetworkReply::finished, this, &JsonRequest::onFinished);
        if (deadlineMs > 0) {
            m_deadlineMs = deadlineMs;
            // The timer is a child of this object, so it cannot fire after the request is deleted.
            // The flag is set before abort() so that onFinished reports DeadlinePassed and not the
            // aborted reply's TimedOut.
            QTimer::singleShot(deadlineMs, this, [this] {
                if (m_reply->isFinished())
                    return;
                m_deadlinePassed = true;
                m_reply->abort();
            });
        }
    }

private:
    // With the 8 MiB limit (8388608 bytes), a body that reaches 8388609 bytes is dropped and the
    // reply aborted; m_tooLarge then makes any later readyRead do nothing.
    void onReadyRead() {
        if (m_tooLarge)
            return;
        m_body.append(m_reply->readAll());
        if (m_body.size() > Http::kMaximumReplySize) {
            m_tooLarge = true;
            m_body.clear();
            m_reply->abort();
        }
    }

    // Own flags come first because both of this object's aborts leave OperationCanceledError on
    // the reply. Any HTTP answer is then kept with its status and body: a 404 that carries
    // ContentNotFoundError still yields statusCode 404, data and, when it parses, json. Only a 2xx
    // whose transfer failed falls through to the else branch.
    void onFinished() {
        if (!m_tooLarge && m_reply->isOpen())
            m_body.append(m_reply->readAll());
        if (m_tooLarge) {
            m_response.error =
                QStringLiteral("The reply is larger than %1 bytes.").arg(Http::kMaximumReplySize);
            m_response.transportError = HttpTransportError::TooLarge;
        } else if (m_deadlinePassed) {
            m_response.error = QStringLiteral("No whole reply within %1 ms.").arg(m_deadlineMs);
            m_response.transportError = HttpTransportError::DeadlinePassed;
        } else if (m_reply->error() == QNetworkReply::TooManyRedirectsError ||
                   m_reply->error() == QNetworkReply::InsecureRedirectError) {
            m_response.error = m_reply->errorString();
            m_response.transportError = HttpTransportError::TooManyRedirects;
        } else if (const std::optional<int> status = statusCodeOf(m_reply);
                   status && (m_reply->error() == QNetworkReply::NoError || !isSuccessStatus(*status))) {
            m_response.statusCode = status;
            m_response.data = m_body;
            // data is set even when the body is empty; json is set only when the body parses to a
            // non-null document.
            QJsonParseError parseError{};
            const QJsonDocument document = QJsonDocument::fromJson(m_body, &parseError);
            if (parseError.error == QJsonParseError::NoError && !document.isNull())
                m_response.json = document;
        } else {
            // No answer, or a good status whose body broke off.
            m_response.error = m_reply->errorString();
            // A status with an error means the body broke off after the header, unless the
            // transfer timeout cancelled it, which transportErrorOf turns into TimedOut.
            m_response.transportError =
                statusCodeOf(m_reply) && m_reply->error() != QNetworkReply::OperationCanceledError
                    ? HttpTransportError::BrokenOff
                    : transportErrorOf(m_reply->error());
        }
        // A request made without a context always calls back; one whose context was destroyed
        // drops the call but still deletes itself.
        const bool contextGone = m_hadContext && !m_context;
        if (m_completion && !contextGone)
            m_completion(m_response);
        deleteLater();
    }

    QPointer<QObject> m_context;
    // Declared after m_context, so it is set from the already-initialised pointer and records
    // whether a context was given at all.
    bool m_hadContext = !m_context.isNull();
    std::function<void(const HttpResponse&)> m_completion;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_deadlinePassed = false;
    int m_deadlineMs = 0;
    HttpResponse m_response;
};

// The result word in HttpDownloadResponse::description, e.g. "status failure".
QString failureName(HttpDownloadResponse::Failure failure) {
    switch (failure) {
    case HttpDownloadResponse::Failure::None:
        return QStringLiteral("success");
    case HttpDownloadResponse::Failure::Transport:
        return QStringLiteral("transport failure");
    case HttpDownloadResponse::Failure::Status:
        return QStringLiteral("status failure");
    case HttpDownloadResponse::Failure::File:
        return QStringLiteral("file failure");
    case HttpDownloadResponse::Failure::Cancelled:
        return QStringLiteral("cancelled");
    case HttpDownloadResponse::Failure::Refused:
        return QStringLiteral("refused");
    }
    return {};
}

} // namespace

// Whether a status is present picks the form: "[Request]: GET <url> [Response]: 200, 512 bytes",
// or the error text when no answer came.
QString HttpResponse::description() const {
    QString text = QStringLiteral("[Request]: GET ") + url.toString(QUrl::FullyEncoded);
    if (statusCode)
        text += QStringLiteral(" [Response]: %1, %2 bytes").arg(*statusCode).arg(data ? data->size() : 0);
    else
        text += QStringLiteral(" [Error]: ") + error;
    return text;
}

// For example, 512 of 1024 gives 0.5; a total of -1 gives 0; received bytes above the total give
// 1.
double HttpProgress::fractionCompleted() const {
    if (totalUnitCount <= 0)
        return 0.0;
    return std::clamp(double(completedUnitCount) / double(totalUnitCount), 0.0, 1.0);
}

QString HttpDownloadResponse::description() const {
    QString text = QStringLiteral("[Request]: GET ") + url.toString(QUrl::FullyEncoded);
    if (statusCode)
        text += QStringLiteral(" [Response]: %1").arg(*statusCode);
    text += QStringLiteral(" [Result]: ") + failureName(failure);
    if (!error.isEmpty())
        text += QStringLiteral(" (") + error + QLatin1Char(')');
    if (fileURL)
        text += QStringLiteral(" [File]: ") + fileURL->toLocalFile();
    text += QStringLiteral(" [Bytes]: %1").arg(receivedBytes);
    return text;
}

// The download starts here, but even a failure found in start() is reported later from the event
// loop, so the caller receives the handle first.
HttpDownload::HttpDownload(const QUrl& url, const QString& destinationPath, ProgressHandler progress,
                           Completion completion, QObject* parent, bool durable)
    : QObject(parent), m_url(url), m_destinationPath(destinationPath), m_progress(std::move(progress)),
      m_completion(std::move(completion)), m_durable(durable) {
    start();
}

// Setting the flag makes a commit under way stop before its rename. Disconnecting before abort()
// keeps onFinished from running on a half-destroyed object; the completion is never called.
HttpDownload::~HttpDownload() {
    if (m_commitCancelled)
        *m_commitCancelled = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // An uncommitted partial file removes itself.
}

// For example, a destination of "/tmp/" has an empty file name and is Refused before anything
// touches the disk.
void HttpDownload::start() {
    const QFileInfo destination(m_destinationPath);
    if (!m_url.isValid() || m_url.isRelative() || m_destinationPath.isEmpty() ||
        destination.fileName().isEmpty()) {
        fail(HttpDownloadResponse::Failure::Refused, QStringLiteral("No usable address or destination."));
        return;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(destination.absolutePath())) {
        fail(HttpDownloadResponse::Failure::File,
             QStringLiteral("The folder %1 cannot be created.").arg(destination.absolutePath()),
             HttpTransportError::None, QFileDevice::OpenError);
        return;
    }
    // What a download that was killed left beside its destination goes first.
    PartialFile::removeAbandoned(destination.absolutePath());
    // Never the destination itself, nor what a link there names: a broken download must not stand
    // under its name, and a download writes nothing outside its folder. Each chunk goes to the
    // file at once, so that a full disk is reported as such.
    m_file = std::make_unique<PartialFile>(destination.absoluteFilePath());
    if (!m_file->isOpen()) {
        failFile(m_file->error());
        return;
    }
    // m_reply is a QPointer, so it reads null if the reply is deleted elsewhere first.
    m_reply = manager().get(makeRequest(m_url));
    // Bounds what Qt holds in memory when the disk is slower than the network.
    m_reply->setReadBufferSize(2 * 1024 * 1024);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpDownload::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::onFinished);
    // Qt gives -1 as the total when the size is unknown, which is what HttpProgress expects; no
    // reports are sent once the download has ended.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (m_finished || m_failure || !m_progress)
            return;
        HttpProgress progress;
        progress.completedUnitCount = received;
        progress.totalUnitCount = total;
        m_progress(progress);
    });
}

// Both ended and already-failing downloads are left alone, so a second cancel or a cancel after
// success does nothing.
void HttpDownload::cancel() {
    if (m_finished || m_failure)
        return;
    fail(HttpDownloadResponse::Failure::Cancelled, QStringLiteral("The download was cancelled."));
}

// Failing here, on the first header, keeps the body of an error page out of the partial file.
void HttpDownload::onMetaDataChanged() {
    m_statusCode = statusCodeOf(m_reply);
    // A redirect is followed by the network layer; only the final answer counts.
    if (m_statusCode && *m_statusCode >= 400)
        fail(HttpDownloadResponse::Failure::Status,
             QStringLiteral("The server answered %1.").arg(*m_statusCode));
}

// Reads at most 1 MiB per call: 2.5 MiB available gives writes of 1, 1 and 0.5 MiB. m_received
// counts only bytes written. A false result means failFile has already ended the download.
bool HttpDownload::writeAvailable() {
    constexpr qint64 kChunk = 1024 * 1024;
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(kChunk);
        if (chunk.isEmpty())
            break;
        if (!m_file->write(chunk)) {
            failFile(m_file->error());
            return false;
        }
        m_received += chunk.size();
    }
    return true;
}

// readyRead can come before metaDataChanged has been handled, so the status is read here first; a
// status of 400 or more then fails before any byte is written.
void HttpDownload::onReadyRead() {
    if (m_finished || m_failure || !m_reply)
        return;
    if (!m_statusCode)
        onMetaDataChanged();
    if (m_failure)
        return;
    if (m_statusCode && !isSuccessStatus(*m_statusCode)) {
        // The body of a redirect or other non-file answer is not the file.
        m_reply->readAll();
        return;
    }
    writeAvailable();
}

// The checks run in this order: redirect refusal, an error with no status, a non-2xx status, an
// error after a good status, and only then the last drain and the commit.
void HttpDownload::onFinished() {
    if (m_finished)
        return;
    if (m_failure) {
        // fail() has queued the report already.
        return;
    }
    QNetworkReply* reply = m_reply;
    m_statusCode = statusCodeOf(reply);
    const HttpTransportError transport = transportErrorOf(reply->error());
    if (transport == HttpTransportError::TooManyRedirects ||
        (reply->error() != QNetworkReply::NoError && !m_statusCode)) {
        fail(HttpDownloadResponse::Failure::Transport, reply->errorString(), transport);
        return;
    }
    if (m_statusCode && !isSuccessStatus(*m_statusCode)) {
        fail(HttpDownloadResponse::Failure::Status,
             QStringLiteral("The server answered %1.").arg(*m_statusCode));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The body broke off (or stalled) after a good status.
        fail(HttpDownloadResponse::Failure::Transport, reply->errorString(),
             transport == HttpTransportError::TimedOut ? transport : HttpTransportError::BrokenOff);
        return;
    }
    if (!writeAvailable())
        return;
    commit();
}

// The PartialFile moves into a shared_ptr held by the worker's lambda, so it stays alive while the
// worker runs even if this handle goes away. The worker answers 0 on success or the file's errno,
// and the result callback turns that into finish() or failFile().
void HttpDownload::commit() {
    // Off the main thread: flushing a large file to a slow disk takes seconds.
    m_commitCancelled = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<PartialFile> file(std::move(m_file));
    BackgroundWork::run<int>(
        [file, durable = m_durable, cancelled = m_commitCancelled] {
            return file->commit(durable, cancelled.get()) ? 0 : file->error();
        },
        this,
        [this](const int& error) {
            // A cancel meanwhile has been reported already.
            if (m_finished || m_failure)
                return;
            if (error != 0) {
                failFile(error);
                return;
            }
            HttpDownloadResponse response;
            response.url = m_url;
            response.statusCode = m_statusCode;
            // Built from the absolute destination path, as it stands once the rename is done.
            response.fileURL = QUrl::fromLocalFile(QFileInfo(m_destinationPath).absoluteFilePath());
            response.receivedBytes = m_received;
            finish(std::move(response));
        });
}

// fileError is always WriteError here, whatever the step that failed; the errno's strerror text is
// the message.
void HttpDownload::failFile(int systemError) {
    // The errno says what went wrong; Qt's kind adds nothing to it.
    fail(HttpDownloadResponse::Failure::File, QString::fromLocal8Bit(std::strerror(systemError)),
         HttpTransportError::None, QFileDevice::WriteError, systemError);
}

// Setting m_failure first makes later cancel, fail and commit callbacks return early, while
// finish(), which checks only m_finished, still runs. The reply is disconnected before abort() so
// that onFinished does not run for it, the partial file is discarded, and a commit under way is
// told to stop.
void HttpDownload::fail(HttpDownloadResponse::Failure failure, const QString& error,
                        HttpTransportError transport, QFileDevice::FileError fileError, int systemError) {
    if (m_finished || m_failure)
        return;
    m_failure = failure;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_file)
        m_file->discard();
    if (m_commitCancelled)
        *m_commitCancelled = true;
    HttpDownloadResponse response;
    response.url = m_url;
    response.statusCode = m_statusCode;
    response.failure = failure;
    response.error = error;
    response.transportError = transport;
    response.fileError = fileError;
    response.systemError = systemError;
    response.receivedBytes = m_received;
    // Reported from the event loop, never from inside the caller of start() or cancel().
    QMetaObject::invokeMethod(
        this, [this, response] { finish(response); }, Qt::QueuedConnection);
}

// m_finished is set before anything else so a second finish() returns early. After a commit m_file
// is already null; after a failure, the reset destroys the discarded file.
void HttpDownload::finish(HttpDownloadResponse response) {
    if (m_finished)
        return;
    m_finished = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_file.reset();
    if (m_completion) {
        // The completion may destroy this handle's context, and so the handle.
        const Completion completion = std::move(m_completion);
        m_completion = {};
        completion(response);
    }
}

// Nothing is returned: the request is owned by the manager and deletes itself when done.
void Http::request(const QUrl& url, QObject* context, std::function<void(const HttpResponse&)> completion,
                   int deadlineMs) {
    new JsonRequest(url, context, std::move(completion), deadlineMs);
}

// The context becomes the handle's parent, so destroying the context destroys the handle and with
// it cancels the download.
HttpDownload* Http::download(const QUrl& url, const QString& destinationPath, QObject* context,
                             HttpDownload::ProgressHandler progress, HttpDownload::Completion completion,
                             bool durable) {
    return new HttpDownload(url, destinationPath, std::move(progress), std::move(completion), context,
                            durable);
}

// A negative value is stored as 0, which turns the limit off; e.g. -5 becomes 0.
void Http::setTransferTimeout(int milliseconds) {
    transferTimeoutMs() = std::max(0, milliseconds);
}
