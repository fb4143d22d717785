#include "feed/FeedDownload.h"

#include "common/AtomicSave.h"
#include "common/HexDigit.h"
#include "common/HttpStatus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// The request goes out as its text reads. Only what cannot stand on the wire is
// percent-encoded: a space, "#" (it would cut off the rest of the query), control
// characters, the UTF-8 bytes of non-ASCII letters and a "%" that starts no escape (left
// alone, it would make QUrl re-encode every "%" of the text, the %20s of the request too).
QUrl wireUrl(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto isHex = [&](qsizetype i) {
        return i < utf8.size() && hexDigitValue(static_cast<unsigned char>(utf8[i])) >= 0;
    };
    QByteArray encoded;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const bool loosePercent = byte == '%' && !(isHex(i + 1) && isHex(i + 2));
        if (byte <= ' ' || byte == '#' || byte >= 0x7f || loosePercent)
            encoded += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            encoded += utf8[i];
    }
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

constexpr qint64 ReadBufferBytes = 256 * 1024;

bool isSuccessStatus(const QNetworkReply &reply)
{
    return isHttpSuccess(reply.attribute(QNetworkRequest::HttpStatusCodeAttribute));
}

// The network manager of the application's thread, made once and kept, so a cycle does
// not start a manager (and its HTTP thread) of its own. Other threads get one per download.
QNetworkAccessManager *sharedManager()
{
    static QPointer<QNetworkAccessManager> shared;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    if (!shared)
        shared = new QNetworkAccessManager(application);
    return shared;
}

} // namespace

// One download on the calling thread; the network manager moves the bytes on a thread of
// its own, and the wait processes every event but the user's input.
class FeedTransfer::Job
{
public:
    Job(const QString &url, const QString &targetPath, const DownloadLimits &limits)
        : m_url(url), m_file(targetPath), m_limits(limits)
    {
    }

    // Sends the request. The network thread takes the answer from then on, up to the read
    // buffer's bound, whatever the calling thread does meanwhile.
    void start()
    {
        // Written to a hidden copy beside the target (AtomicSaveFile); only commit() makes the
        // file appear, so a failure never leaves a partial feed at the target path.
        if (auto opened = m_file.open(); !opened) {
            m_openFailure = IoError{opened.error()};
            return;
        }

        QNetworkAccessManager *manager = sharedManager();
        if (!manager) {
            m_ownManager = std::make_unique<QNetworkAccessManager>();
            manager = m_ownManager.get();
        }
        QNetworkRequest request(wireUrl(m_url));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(m_limits.maxRedirects);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // The kept manager must not carry a cookie from one cycle's answer into the next request.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

        m_idle.setSingleShot(true);
        m_total.setSingleShot(true);
        m_reply.reset(manager->get(request));
        // Without a bound the network thread reads the whole body ahead of us, whatever
        // its size; bounded, it waits until store() has taken what it holds.
        m_reply->setReadBufferSize(ReadBufferBytes);
        QObject::connect(&m_idle, &QTimer::timeout, [this] {
            fail(QStringLiteral("no data for %1 ms").arg(m_limits.idleTimeoutMs));
        });
        QObject::connect(&m_total, &QTimer::timeout, [this] {
            fail(QStringLiteral("not done within %1 ms").arg(m_limits.totalTimeoutMs));
        });
        QObject::connect(m_reply.get(), &QNetworkReply::metaDataChanged, [this] {
            m_idle.start();
            if (!acceptSize())
                fail(QStringLiteral("larger than %1 bytes").arg(m_limits.maxBytes));
        });
        QObject::connect(m_reply.get(), &QNetworkReply::redirected, [this] { m_idle.start(); });
        // A certificate the system's store does not vouch for (or one for another host) fails
        // the download like an unreachable server; nothing here ever ignores it.
        QObject::connect(m_reply.get(), &QNetworkReply::sslErrors, [this](const QList<QSslError> &errors) {
            fail(errors.isEmpty() ? QStringLiteral("TLS error") : errors.first().errorString());
        });
        QObject::connect(m_reply.get(), &QNetworkReply::readyRead, [this] {
            m_idle.start();
            if (!m_failure.isEmpty())
                return;
            if (auto stored = store(); !stored)
                fail(stored.error());
        });
        QObject::connect(m_reply.get(), &QNetworkReply::finished, &m_loop, [this] {
            // The answer is whole: the limits are for a transfer under way, not for how late
            // the caller comes to wait for it.
            m_idle.stop();
            m_total.stop();
            m_loop.quit();
        });

        m_idle.start(m_limits.idleTimeoutMs);
        m_total.start(m_limits.totalTimeoutMs);
    }

    // Waits for the end of the transfer; the file is in place when it succeeded.
    IoResult<> wait()
    {
        if (m_openFailure)
            return *m_openFailure;
        // While the download runs the window goes on repainting and following the window
        // manager, so a slow or stalled server never freezes it. The user's input (and a
        // close request) waits in the queue until the refresh cycle pumps it next.
        if (!m_reply->isFinished())
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        return finish();
    }

private:
    void fail(const QString &why)
    {
        if (m_failure.isEmpty())
            m_failure = why;
        m_reply->abort();
    }

    // A declared length over the limit fails before the body is read.
    bool acceptSize() const
    {
        if (!isSuccessStatus(*m_reply))
            return true;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        return !length.isValid() || length.toLongLong() <= m_limits.maxBytes;
    }

    // Moves what has arrived into the file. Bodies of error answers are read and dropped.
    IoResult<> store()
    {
        const QByteArray data = m_reply->readAll();
        if (!isSuccessStatus(*m_reply))
            return {};
        m_received += data.size();
        if (m_received > m_limits.maxBytes)
            return ioError(m_url, QStringLiteral("larger than %1 bytes").arg(m_limits.maxBytes));
        return m_file.write(data);
    }

    // The rest of the body into the file, then the file in place when everything succeeded.
    IoResult<> finish()
    {
        if (!m_failure.isEmpty())
            return ioError(m_url, m_failure);
        if (auto stored = store(); !stored)
            return stored;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && !isSuccessStatus(*m_reply))
            return ioError(m_url, QStringLiteral("HTTP status %1").arg(status.toInt()));
        if (m_reply->error() != QNetworkReply::NoError)
            return ioError(m_url, m_reply->errorString());
        if (!status.isValid())
            return ioError(m_url, QStringLiteral("no HTTP answer"));
        return m_file.commit();
    }

    QString m_url;
    AtomicSaveFile m_file;
    DownloadLimits m_limits;
    std::optional<IoError> m_openFailure;  // why the target's copy could not be made
    // Declared before the reply, so the reply (which may still report to them) goes first.
    QEventLoop m_loop;
    QTimer m_idle;
    QTimer m_total;
    std::unique_ptr<QNetworkAccessManager> m_ownManager;  // off the application's thread only
    std::unique_ptr<QNetworkReply> m_reply;
    qint64 m_received = 0;
    QString m_failure;  // why the transfer was ended early; empty while it was not
};

FeedTransfer::FeedTransfer(const QString &url, const QString &targetPath, const DownloadLimits &limits)
    : m_url(url)
    , m_targetPath(targetPath)
    , m_job(std::make_unique<Job>(url, targetPath, limits))
{
    m_job->start();
}

FeedTransfer::~FeedTransfer() = default;

IoResult<> FeedTransfer::wait()
{
    if (!m_job)
        return ioError(m_url, QStringLiteral("waited for twice"));
    IoResult<> result = m_job->wait();
    m_job.reset();
    return result;
}

IoResult<> downloadFeed(const QString &url, const QString &targetPath, const DownloadLimits &limits)
{
    return FeedTransfer(url, targetPath, limits).wait();
}
