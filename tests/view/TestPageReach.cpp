/*
 * Checks that a page shown in HtmlView reaches only the feed server's pictures, and those only
 * through the reader. The table-driven slots call RequestPolicy's pure functions
 * (isLocalNetworkHost, judge, underBase) directly. The other slots drive a real HtmlView against
 * two LocalHttpServer instances: a feed server whose handler is built by feedServerHandler, and an
 * "other host" that answers everything. After each page loads, they compare the request lines each
 * server logged. Each live test calls setPictureSource with the feed base and a temporary cache
 * folder before showHtml, so the page's pictures are fetched through the reader.
 */
#include "support/LocalHttpServer.h"
#include "support/PageScript.h"
#include "support/PictureBytes.h"
#include "support/WebViewTestMain.h"
#include "view/HtmlView.h"
#include "view/PictureSchemeHandler.h"
#include "view/RequestPolicy.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtTest>

#include <atomic>

using Info = QWebEngineUrlRequestInfo;
using Verdict = RequestPolicy::Verdict;

namespace {

// The feed server: its one picture, a picture that moves to `movedTo`, and pictures that
// trickle in at 1 KiB a second (slow.png, slow-1.png, ...); anything else is missing.
LocalHttpServer::Handler feedServerHandler(const QByteArray &movedTo)
{
    // Matches on the start of the HTTP request line, so each branch sees the method and path
    // exactly as the client sent them. `movedTo` is copied into the handler, and an empty one
    // leaves the Location header empty.
    return [movedTo](const QByteArray &line) {
        LocalHttpServer::Response response;
        response.contentType = "image/png";
        // The trailing space ends the path, so only /reader/five.png itself matches, not
        // five.png.bak or five.png?x.
        if (line.startsWith("GET /reader/five.png ")) {
            // The live tests expect naturalWidth 5 from this picture, so a width of 5 proves that
            // this response was the one shown.
            response.body = pngBytes(5, 4);
        } else if (line.startsWith("GET /reader/moved.png ")) {
            response.status = 302;
            // Location is sent as given, even when relative; the client resolves it against
            // /reader/moved.png.
            response.headers = {{"Location", movedTo}};
        } else if (line.startsWith("GET /reader/slow")) {
            response.mode = LocalHttpServer::Response::Mode::Trickle;
            // A full mebibyte at the trickle rate would take over a thousand seconds, so within a
            // test the picture only ends by being cut off.
            response.streamBytes = 1024 * 1024;
        } else {
            // Even the 404 keeps the image/png content type set above, with an empty body.
            response.status = 404;
        }
        return response;
    };
}

// Stands in for another host: it answers everything, so whatever reaches it would show.
LocalHttpServer::Response answerEverything(const QByteArray &line)
{
    LocalHttpServer::Response response;
    // A picture width of 7 differs from the feed's 5, so a picture from here could never be taken
    // for the feed's.
    if (line.contains(".png")) {
        response.contentType = "image/png";
        response.body = pngBytes(7, 3);
    } else {
        response.contentType = "text/css";
        // The root-relative url resolves against the sheet's own host, so a sheet that loaded
        // would cause a second request on this same server.
        response.body = "body { background: url(/reader/from-style.png) }";
    }
    return response;
}

// Wraps body markup in a document with exactly one meta element.
QString pageWith(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

// Reads 0 for a picture that has not loaded or failed, so a positive width shows a decoded
// picture.
int naturalWidth(HtmlView &view, const QString &id)
{
    return runPageScript(&view, QStringLiteral("document.getElementById('%1').naturalWidth").arg(id)).toInt();
}

// A failed picture also counts as complete, so the tests pair this with naturalWidth to tell shown
// from refused.
bool isComplete(HtmlView &view, const QString &id)
{
    return runPageScript(&view, QStringLiteral("document.getElementById('%1').complete").arg(id)).toBool();
}

} // namespace

// The shown page fetches pictures and nothing else, never anything of the member's own
// machine or network but the feed server's pictures, and those only through the reader.
class TestPageReach : public QObject
{
    Q_OBJECT

private slots:
    // Each slot with a _data partner runs once per row that the partner adds.
    void shouldTellLocalNetworkAddresses_data();
    void shouldTellLocalNetworkAddresses();
    void shouldJudgeRequests_data();
    void shouldJudgeRequests();
    void shouldKeepFeedPicturesUnderBase_data();
    void shouldKeepFeedPicturesUnderBase();
    void shouldReachNothingButFeedPictures_data();
    void shouldReachNothingButFeedPictures();
    void shouldGiveEveryPageTheReadersContentPolicy();
    void shouldFollowNoRedirectOutOfBase_data();
    void shouldFollowNoRedirectOutOfBase();
    void shouldEndTricklingPictureWhileOthersLoad();
    void shouldShowPictureWhileSlowOnesHoldEveryConnection();
};

void TestPageReach::shouldTellLocalNetworkAddresses_data()
{
    // Addresses as a feed writes them; the URL parser brings each to its normal form first.
    // Nothing here is ever connected to.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");

    const std::pair<const char *, bool> cases[] = {
        {"http://127.0.0.1/", true},          {"http://127.0.0.2:8080/", true},
        {"http://2130706433/", true},         {"http://0x7f.1/", true},
        {"http://0177.0.0.1/", true},         {"http://127.1/", true},
        {"http://0x7f000001/", true},         {"http://localhost/", true},
        {"http://LOCALHOST./", true},         {"http://admin.localhost/", true},
        {"http://[::1]/", true},              {"http://[0:0:0:0:0:0:0:1]/", true},
        {"http://[::]/", true},               {"http://0.0.0.0/", true},
        {"http://0/", true},                  {"http://[::ffff:127.0.0.1]/", true},
        {"http://[::ffff:7f00:1]/", true},    {"http://[::ffff:192.168.1.1]/", true},
        {"http://[::ffff:10.0.0.1]/", true},  {"http://[64:ff9b::a00:1]/", true},
        {"http://10.1.2.3/", true},           {"http://167772161/", true},
        {"http://172.16.0.1/", true},         {"http://172.31.255.254/", true},
        {"http://192.168.0.1/", true},        {"http://0xc0.0xa8.1.1/", true},
        {"http://169.254.169.254/", true},    {"http://100.64.0.1/", true},
        {"http://224.0.0.1/", true},          {"http://255.255.255.255/", true},
        {"http://[fd00::1]/", true},          {"http://[fc12:3456::1]/", true},
        {"http://[fe80::1]/", true},          {"http://[ff02::1]/", true},
        {"http://8.8.8.8/", false},           {"http://172.32.0.1/", false},
        {"http://11.0.0.1/", false},          {"http://192.169.0.1/", false},
        {"http://100.128.0.1/", false},       {"http://[2a00:1450:4001::1]/", false},
        {"http://[::ffff:8.8.8.8]/", false},  {"http://www.example.org/", false},
        {"http://localhost.example.org/", false},
    };
    // The URL text doubles as the row name, so a failing row names its address.
    for (const auto &[url, local] : cases)
        QTest::newRow(url) << QString::fromLatin1(url) << local;
}

void TestPageReach::shouldTellLocalNetworkAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, local);
    // QUrl::host() drops the brackets and port, so the policy sees only the bare host in its
    // normal form.
    QCOMPARE(RequestPolicy::isLocalNetworkHost(QUrl(url).host()), local);
}

void TestPageReach::shouldJudgeRequests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("url");
    QTest::addColumn<Verdict>("verdict");

    // The feed host is itself a private address, so only its pictures under this base come back as
    // FetchAsPicture; any other local host is blocked.
    const QString feed = QStringLiteral("http://192.168.5.5:8080/reader/");
    // Each case is a row name, resource type, URL and expected verdict. Only the reader's own page
    // as main frame is allowed. Pictures are allowed from the picture scheme, data URLs and public
    // http or https hosts. Every non-picture type is blocked, even from the feed base.
    const std::tuple<const char *, Info::ResourceType, QString, Verdict> cases[] = {
        {"the page", Info::ResourceTypeMainFrame, QStringLiteral("zelton-reader://page/3"), Verdict::Allow},
        {"the page in a frame", Info::ResourceTypeSubFrame, QStringLiteral("zelton-reader://page/3"), Verdict::Block},
        {"feed picture", Info::ResourceTypeImage, feed + QStringLiteral("a.png"), Verdict::FetchAsPicture},
        {"feed picture, dots within base", Info::ResourceTypeImage, feed + QStringLiteral("x/../a.png"), Verdict::FetchAsPicture},
        {"feed file outside base", Info::ResourceTypeImage, QStringLiteral("http://192.168.5.5:8080/Settings.ini"), Verdict::Block},
        {"feed picture, dots past base", Info::ResourceTypeImage, feed + QStringLiteral("../a.png"), Verdict::Block},
        {"feed host, other port", Info::ResourceTypeImage, QStringLiteral("http://192.168.5.5:9222/json"), Verdict::Block},
        {"feed host, other scheme", Info::ResourceTypeImage, QStringLiteral("https://192.168.5.5:8080/reader/a.png"), Verdict::Block},
        {"picture scheme", Info::ResourceTypeImage, QStringLiteral("zelton-picture:aGVsbG8"), Verdict::Allow},
        {"inline picture", Info::ResourceTypeImage, QStringLiteral("data:image/png;base64,AAAA"), Verdict::Allow},
        {"public picture", Info::ResourceTypeImage, QStringLiteral("https://www.example.org/logo.png"), Verdict::Allow},
        {"public picture, http", Info::ResourceTypeImage, QStringLiteral("http://www.example.org/logo.png"), Verdict::Allow},
        {"loopback picture", Info::ResourceTypeImage, QStringLiteral("http://127.0.0.1:9222/json"), Verdict::Block},
        {"local name picture", Info::ResourceTypeImage, QStringLiteral("http://localhost/x.png"), Verdict::Block},
        {"private picture", Info::ResourceTypeImage, QStringLiteral("http://10.0.0.1/x.png"), Verdict::Block},
        {"file picture", Info::ResourceTypeImage, QStringLiteral("file:///etc/passwd"), Verdict::Block},
        {"ftp picture", Info::ResourceTypeImage, QStringLiteral("ftp://www.example.org/x.png"), Verdict::Block},
        {"style sheet", Info::ResourceTypeStylesheet, QStringLiteral("https://www.example.org/a.css"), Verdict::Block},
        {"feed style sheet", Info::ResourceTypeStylesheet, feed + QStringLiteral("a.css"), Verdict::Block},
        {"font", Info::ResourceTypeFontResource, QStringLiteral("https://www.example.org/a.woff"), Verdict::Block},
        {"frame", Info::ResourceTypeSubFrame, QStringLiteral("https://www.example.org/"), Verdict::Block},
        {"media", Info::ResourceTypeMedia, QStringLiteral("https://www.example.org/a.mp4"), Verdict::Block},
        {"prefetch", Info::ResourceTypePrefetch, QStringLiteral("https://www.example.org/"), Verdict::Block},
        {"object", Info::ResourceTypeObject, QStringLiteral("https://www.example.org/a.swf"), Verdict::Block},
        {"other", Info::ResourceTypeSubResource, QStringLiteral("https://www.example.org/"), Verdict::Block},
        {"ping", Info::ResourceTypePing, QStringLiteral("https://www.example.org/"), Verdict::Block},
        {"favicon", Info::ResourceTypeFavicon, QStringLiteral("https://www.example.org/favicon.ico"), Verdict::Block},
        {"unknown", Info::ResourceTypeUnknown, QStringLiteral("https://www.example.org/"), Verdict::Block},
    };
    // The resource type travels as an int and is cast back in shouldJudgeRequests.
    for (const auto &[name, type, url, verdict] : cases)
        QTest::newRow(name) << int(type) << url << verdict;
}

void TestPageReach::shouldJudgeRequests()
{
    QFETCH(int, type);
    QFETCH(QString, url);
    QFETCH(Verdict, verdict);
    // This base must match `feed` in the data slot, or the FetchAsPicture rows would fail.
    QCOMPARE(RequestPolicy::judge(Info::ResourceType(type), QUrl(url),
                                  QUrl(QStringLiteral("http://192.168.5.5:8080/reader/"))),
             verdict);
}

// underBase gives the normalised URL to fetch, or an empty QUrl when the address leaves the base.
void TestPageReach::shouldKeepFeedPicturesUnderBase_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fetched");  // empty: refused

    const QString base = QStringLiteral("http://127.0.0.1:19100/reader/");
    QTest::newRow("plain") << base + QStringLiteral("a.png") << base + QStringLiteral("a.png");
    // Trace: "x/." stays x, "y/.." cancels y, leaving reader/x/a.png.
    QTest::newRow("dots within") << base + QStringLiteral("x/./y/../a.png") << base + QStringLiteral("x/a.png");
    QTest::newRow("dots to base") << base + QStringLiteral("x/../a.png") << base + QStringLiteral("a.png");
    // Three ".." from reader/x climb above the server root; this is refused rather than clamped to
    // the root.
    QTest::newRow("dots past root") << base + QStringLiteral("x/../../../a.png") << QString();
    QTest::newRow("dots past base") << base + QStringLiteral("../x.png") << QString();
    // Percent-encoded dot and separator forms are all refused rather than decoded into a path
    // inside the base.
    QTest::newRow("encoded dots") << base + QStringLiteral("%2e%2e/x.png") << QString();
    QTest::newRow("encoded slash") << base + QStringLiteral("..%2Fx.png") << QString();
    QTest::newRow("encoded backslash") << base + QStringLiteral("..%5Cx.png") << QString();
    // The base path without its last slash is not under the base.
    QTest::newRow("base without slash") << QStringLiteral("http://127.0.0.1:19100/reader") << QString();
    // "readers" starts with "reader" but is refused, so the match is per path segment, not per
    // character.
    QTest::newRow("longer name") << QStringLiteral("http://127.0.0.1:19100/readers/a.png") << QString();
    // Same host and port, but any user info is refused.
    QTest::newRow("user info") << QStringLiteral("http://me@127.0.0.1:19100/reader/a.png") << QString();
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:19101/reader/a.png") << QString();
    QTest::newRow("other host") << QStringLiteral("http://127.0.0.2:19100/reader/a.png") << QString();
}

void TestPageReach::shouldKeepFeedPicturesUnderBase()
{
    QFETCH(QString, url);
    QFETCH(QString, fetched);
    // An empty `fetched` stands for refusal, compared as an empty QUrl.
    QCOMPARE(RequestPolicy::underBase(QUrl(url), QUrl(QStringLiteral("http://127.0.0.1:19100/reader/"))),
             fetched.isEmpty() ? QUrl() : QUrl(fetched));
}

void TestPageReach::shouldReachNothingButFeedPictures_data()
{
    // {other} is the other host's base, {feed} the feed server's root, {madeUp} a picture
    // address of the reader's own made up by the feed.
    QTest::addColumn<QString>("markup");

    QTest::newRow("picture") << QStringLiteral("<img src=\"{other}a.png\">");
    QTest::newRow("style sheet link") << QStringLiteral("<link rel=\"stylesheet\" href=\"{other}a.css\">");
    QTest::newRow("style sheet import") << QStringLiteral("<style>@import url(\"{other}a.css\");</style>");
    QTest::newRow("css background")
        << QStringLiteral("<div style=\"width:20px;height:20px;background:url('{other}a.png')\"></div>");
    QTest::newRow("srcset") << QStringLiteral("<img srcset=\"{other}a.png 1x, {other}b.png 2x\">");
    QTest::newRow("video poster") << QStringLiteral("<video poster=\"{other}a.png\" src=\"{other}a.mp4\"></video>");
    QTest::newRow("audio") << QStringLiteral("<audio src=\"{other}a.mp3\" autoplay preload=\"auto\"></audio>");
    QTest::newRow("prefetch") << QStringLiteral("<link rel=\"prefetch\" href=\"{other}a.png\">");
    // A picture inside an inline frame's document must not reach the other host either.
    QTest::newRow("srcdoc frame picture") << QStringLiteral("<iframe srcdoc=\"<img src='{other}a.png'>\"></iframe>");
    QTest::newRow("font")
        << QStringLiteral("<style>@font-face{font-family:f;src:url('{other}a.woff')}</style><p style=\"font-family:f\">a</p>");
    QTest::newRow("feed file outside base") << QStringLiteral("<img src=\"{feed}Settings.ini\">");
    QTest::newRow("feed style sheet") << QStringLiteral("<link rel=\"stylesheet\" href=\"{feed}reader/a.css\">");
    // A picture-scheme address that the feed itself could write, pointing above the base.
    QTest::newRow("dots past base") << QStringLiteral("<img src=\"{madeUp}\">");
}

void TestPageReach::shouldReachNothingButFeedPictures()
{
    QFETCH(QString, markup);
    LocalHttpServer otherHost(answerEverything);
    // The empty redirect target is unused, since no row asks for moved.png.
    LocalHttpServer feedServer(feedServerHandler({}));
    const QString feedRoot = QStringLiteral("http://127.0.0.1:%1/").arg(feedServer.port());
    // Builds the reader's own picture-scheme address for a feed path that climbs out of the base.
    // This checks the scheme handler, not only the page policy.
    const QUrl madeUp = PictureSchemeHandler::localUrl(QUrl(feedServer.baseUrl() + QStringLiteral("../five.png")));
    // Guards against an empty address, which would let the "dots past base" row pass without
    // trying anything.
    QVERIFY(madeUp.toString().size() > 20);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    HtmlView view;
    view.setPictureSource(feedServer.baseUrl(), dir.filePath(QStringLiteral("pictures")));
    // The spy is made before showHtml so the load signal cannot be missed.
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    // QString::replace returns the same string, so the chain fills in `markup` in place.
    markup.replace(QStringLiteral("{other}"), otherHost.baseUrl())
        .replace(QStringLiteral("{feed}"), feedRoot)
        .replace(QStringLiteral("{madeUp}"), madeUp.toString());
    // Every row also gets the feed's five.png as a control. If it shows, pictures do load, so an
    // empty log on the other host means blocking, not a broken page.
    view.showHtml(pageWith(markup + QStringLiteral("<img id=\"five\" src=\"%1five.png\">").arg(feedServer.baseUrl())));
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);

    // The feed server's picture still shows, fetched by the reader, and nothing else was asked.
    QTRY_COMPARE_WITH_TIMEOUT(naturalWidth(view, QStringLiteral("five")), 5, 60000);
    QCOMPARE(otherHost.requestLines(), QList<QByteArray>());
    // Exactly one line: the control picture, asked once. Settings.ini, a.css and the made-up
    // /five.png never reached the feed server, not even as a 404.
    QCOMPARE(feedServer.requestLines(), QList<QByteArray>{"GET /reader/five.png HTTP/1.1"});
}

void TestPageReach::shouldGiveEveryPageTheReadersContentPolicy()
{
    LocalHttpServer otherHost(answerEverything);
    HtmlView view;
    // Collects, in the program's world, what the page's policy refused.
    QWebEngineScript recorder;
    // Injected at document creation, so the listener is in place before the head's link is parsed.
    recorder.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // runPageScript reads window.refused back, so it must run in this same application world for
    // the test to see the list.
    recorder.setWorldId(QWebEngineScript::ApplicationWorld);
    recorder.setSourceCode(QStringLiteral(
        "window.refused = [];"
        "document.addEventListener('securitypolicyviolation', e => window.refused.push(e.blockedURI));"));
    // Inserted before showHtml so the first document already has the recorder.
    view.page()->scripts().insert(recorder);
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);

    // Built by hand, not with pageWith, to place one style sheet link in the head and another in
    // the body.
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"%1head.css\">"
        "</head><body><p>text</p><link rel=\"stylesheet\" href=\"%1body.css\">"
        "<p style=\"color: red\" id=\"styled\">styled</p></body></html>").arg(otherHost.baseUrl());
    view.showHtml(html);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);

    // Both style sheets were refused by the policy already, the one in the head included...
    QTRY_COMPARE_WITH_TIMEOUT(runPageScript(&view, QStringLiteral("window.refused.sort().join()")).toString(),
                              otherHost.baseUrl() + QStringLiteral("body.css,") + otherHost.baseUrl()
                                  + QStringLiteral("head.css"),
                              60000);
    // ...while the page's own styles apply, and its document is the page's text alone.
    QCOMPARE(runPageScript(&view, QStringLiteral("getComputedStyle(document.getElementById('styled')).color"))
                 .toString(),
             QStringLiteral("rgb(255, 0, 0)"));
    // The single meta is the page's own charset tag, so nothing was added to the head.
    QCOMPARE(runPageScript(&view, QStringLiteral("document.head.querySelectorAll('meta').length")).toInt(), 1);
    QCOMPARE(otherHost.requestLines(), QList<QByteArray>());
}

void TestPageReach::shouldFollowNoRedirectOutOfBase_data()
{
    // {port} is the feed server's port, {otherPort} the other host's.
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("followed");

    // The other host answers everything, so a followed redirect there would show up in its log.
    QTest::newRow("another host") << QStringLiteral("http://127.0.0.1:{otherPort}/reader/a.png") << false;
    // Same port but https: a TLS handshake to the plain-HTTP feed server would count in
    // notHttpConnections.
    QTest::newRow("another scheme") << QStringLiteral("https://127.0.0.1:{port}/reader/five.png") << false;
    QTest::newRow("server file outside base") << QStringLiteral("/Settings.ini") << false;
    QTest::newRow("server folder beside base") << QStringLiteral("/other/five.png") << false;
    // Resolved against /reader/moved.png this is /five.png, outside the base.
    QTest::newRow("dots out of base") << QStringLiteral("../five.png") << false;
    // Resolves to /reader/five.png, the 5-pixel picture.
    QTest::newRow("within base") << QStringLiteral("/reader/five.png") << true;
}

void TestPageReach::shouldFollowNoRedirectOutOfBase()
{
    QFETCH(QString, location);
    QFETCH(bool, followed);
    LocalHttpServer otherHost(answerEverything);
    // The other host listens once constructed, so its port can be filled in before the feed server
    // exists.
    location.replace(QStringLiteral("{otherPort}"), QString::number(otherHost.port()));
    // The feed server's port is known once it listens; its answers read it from then on.
    std::atomic<quint16> feedPort = 0;
    LocalHttpServer feedServer([&feedPort, location](const QByteArray &line) {
        // Builds a fresh handler for every request, with {port} filled in from feedPort at that
        // moment.
        return feedServerHandler(QString(location).replace(QStringLiteral("{port}"), QString::number(feedPort)).toLatin1())(line);
    });
    feedPort = feedServer.port();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Kept so the cached files can be counted at the end.
    const QString cacheFolder = dir.filePath(QStringLiteral("pictures"));

    HtmlView view;
    view.setPictureSource(feedServer.baseUrl(), cacheFolder);
    view.showHtml(pageWith(QStringLiteral("<img id=\"moved\" src=\"%1moved.png\">").arg(feedServer.baseUrl())));
    // Waits for complete rather than a width, since a refused redirect leaves a width of 0 that
    // never changes.
    QTRY_VERIFY_WITH_TIMEOUT(isComplete(view, QStringLiteral("moved")), 60000);

    // Only a move within the base is followed; nothing else is asked of either server, not
    // even a handshake in another scheme, and nothing is kept under the name that moved away.
    QCOMPARE(naturalWidth(view, QStringLiteral("moved")), followed ? 5 : 0);
    // The redirect itself is always asked; the target is asked only when the move stays within the
    // base.
    QList<QByteArray> asked{"GET /reader/moved.png HTTP/1.1"};
    if (followed)
        asked.append("GET /reader/five.png HTTP/1.1");
    QCOMPARE(feedServer.requestLines(), asked);
    QCOMPARE(feedServer.notHttpConnections(), 0);
    QCOMPARE(otherHost.requestLines(), QList<QByteArray>());
    // When followed, the single cached file is the picture fetched at its new address.
    QCOMPARE(QDir(cacheFolder).entryList(QDir::Files).size(), followed ? 1 : 0);
}

void TestPageReach::shouldEndTricklingPictureWhileOthersLoad()
{
    LocalHttpServer feedServer(feedServerHandler({}));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    HtmlView view;
    view.setPictureSource(feedServer.baseUrl(), dir.filePath(QStringLiteral("pictures")));
    // Long enough that the other picture is there well before, short enough for a test.
    view.setPictureTimeLimit(15'000);
    view.showHtml(pageWith(QStringLiteral("<img id=\"slow\" src=\"%1slow.png\"><img id=\"five\" src=\"%1five.png\">")
                                 .arg(feedServer.baseUrl())));

    // The other picture does not wait for the slow one.
    QTRY_COMPARE_WITH_TIMEOUT(naturalWidth(view, QStringLiteral("five")), 5, 60000);
    // When five.png is shown, slow.png is still on its way, not already refused.
    QVERIFY(!isComplete(view, QStringLiteral("slow")));
    // The slow picture was actually requested, so its end below comes from the time limit, not the
    // policy.
    QVERIFY(feedServer.requestLines().contains("GET /reader/slow.png HTTP/1.1"));

    // The slow one, still trickling, is ended and shows as missing.
    QTRY_VERIFY_WITH_TIMEOUT(isComplete(view, QStringLiteral("slow")), 60000);
    QCOMPARE(naturalWidth(view, QStringLiteral("slow")), 0);
    // Fewer bytes than the full stream went out, so the transfer was cut off, not finished.
    QVERIFY(feedServer.streamedBytes() < 1024 * 1024);
}

void TestPageReach::shouldShowPictureWhileSlowOnesHoldEveryConnection()
{
    LocalHttpServer feedServer(feedServerHandler({}));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    HtmlView view;
    view.setPictureSource(feedServer.baseUrl(), dir.filePath(QStringLiteral("pictures")));
    // On screen, as in the reader: the engine lets a hidden page have only three pictures on
    // their way at once.
    view.resize(400, 300);
    view.show();
    // Seven is one more than the six connections a client opens to one server.
    constexpr int SlowPictures = 7;
    QString slow;
    // Each picture has its own address, so the page makes seven separate requests.
    for (int i = 1; i <= SlowPictures; ++i)
        slow += QStringLiteral("<img class=\"slow\" src=\"%1slow-%2.png\">").arg(feedServer.baseUrl()).arg(i);
    view.showHtml(pageWith(slow));

    // Once the slow pictures hold the six connections one client opens to a server, the page
    // asks for one more picture, which does not wait for them...
    QTRY_VERIFY_WITH_TIMEOUT(feedServer.requestLines().size() >= 6, 60000);
    runPageScript(&view, QStringLiteral("document.body.insertAdjacentHTML('beforeend', "
                                        "'<img id=\"five\" src=\"%1five.png\">')").arg(feedServer.baseUrl()));
    QTRY_COMPARE_WITH_TIMEOUT(naturalWidth(view, QStringLiteral("five")), 5, 60000);
    // ...while every slow one is still on its way, none cut off.
    const QString slowOnTheirWay = QStringLiteral("[...document.querySelectorAll('.slow')].filter(p => !p.complete).length");
    // All seven are still incomplete, so five.png got through without ending any slow picture
    // early.
    QCOMPARE(runPageScript(&view, slowOnTheirWay).toInt(), SlowPictures);
}

ZR_WEB_VIEW_TEST_MAIN(TestPageReach)

#include "TestPageReach.moc"
