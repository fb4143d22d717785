/*
 * Tests HtmlView and its ReaderPage against a real web engine. Each test builds a view, hands it
 * HTML through showHtml, and then reads the live document back with evaluate(), which runs
 * JavaScript in the application world and pumps events until the answer arrives. LocalHttpServer
 * stands in for outside servers: its recorded request lines show what the page fetched, or that
 * nothing was fetched at all. Mouse tests first call showForMouse, then find an element's centre
 * with centreOf, then click the view's focus proxy at that point. Tests ending in _data feed rows
 * of values to the test function of the same name.
 */
#include "support/LocalHttpServer.h"
#include "support/PictureBytes.h"
#include "support/WebViewTestMain.h"
#include "common/Texts.h"
#include "view/HtmlView.h"
#include "view/ReaderPage.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Seven of these eighteen letters lie outside ASCII and take two bytes each in UTF-8, so any wrong
// charset on the way changes the text that is read back.
const QString CzechWords = QStringLiteral("Vše, žluťoučký kůň");
// Declares UTF-8 itself and titles the page "clean"; shouldRunNoScriptFromThePage compares against
// that title to prove no page script renamed it.
const QString PageHead = QStringLiteral(
    "<!DOCTYPE html><html><head>"
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
    "<title>clean</title></head><body>");
const QString PageTail = QStringLiteral("</body></html>");
// A page of a server that is not the reader's, which the view must never show.
const QByteArray ElsewherePage = "<html><body><p id=\"text\">elsewhere</p></body></html>";

// The body is pasted in unescaped, so callers pass real markup, including elements with ids that
// later scripts look up.
QString page(const QString &body)
{
    return PageHead + body + PageTail;
}

// Runs `script` in the program's own world, as the reader itself would, and returns its
// result; nothing when the page never answered.
std::optional<QVariant> evaluate(HtmlView &view, const QString &script)
{
    // Held through a shared pointer because, after a timeout, the callback can still fire later;
    // it then writes into this shared object rather than into a stack variable that is gone.
    auto answer = std::make_shared<std::optional<QVariant>>();
    view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                               [answer](const QVariant &result) { *answer = result; });
    // The callback only runs while events are pumped, which qWaitFor does for up to 60 seconds.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 60000))
        return std::nullopt;
    return *answer;
}

QString evaluateText(HtmlView &view, const QString &script)
{
    const std::optional<QVariant> result = evaluate(view, script);
    // A fixed marker instead of an empty string, so that a page that never answered cannot pass a
    // comparison against empty text, as in the empty-text row.
    return result ? result->toString() : QStringLiteral("<no answer>");
}

ReaderPage *readerPage(HtmlView &view)
{
    // Yields null if the page is not a ReaderPage; shouldDecideNavigation checks for that, while
    // other callers use the result directly.
    return qobject_cast<ReaderPage *>(view.page());
}

// Where the page's element `id` sits in the view, for clicks of a real mouse.
QPoint centreOf(HtmlView &view, const QString &id)
{
    // The script returns [x, y] of the element's centre relative to the viewport; a missing answer
    // becomes an invalid QVariant, and its list is empty.
    const QVariantList box =
        evaluate(view, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                      ".getBoundingClientRect();"
                                      "return [r.left + r.width / 2, r.top + r.height / 2];})()")
                           .arg(id))
            .value_or(QVariant())
            .toList();
    // Anything but two numbers gives a null point, which every caller rejects with
    // QVERIFY(!at.isNull()).
    if (box.size() != 2)
        return {};
    // Rounded to whole pixels, e.g. a centre at (150.5, 30) becomes (151, 30).
    return QPoint(qRound(box.at(0).toDouble()), qRound(box.at(1).toDouble()));
}

// Texts of the menu's actions, separators left out.
QStringList actionTexts(const QMenu *menu)
{
    // Keeps the menu's order, so a comparison with an expected list checks the order of the
    // actions as well as their texts.
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// Returns the first action whose text matches exactly, or nullptr, which the callers check before
// they trigger anything.
QAction *findAction(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Each private slot is a test that QtTest runs in order of declaration; a slot ending in _data
// supplies the rows for the slot of the same name, which runs once per row.
class TestHtmlView : public QObject
{
    Q_OBJECT

private slots:
    void shouldRunRendererButHaveNoDocumentBeforeFirstLoad();
    void shouldShowLargeCzechPageWhole_data();
    void shouldShowLargeCzechPageWhole();
    void shouldHandOverUtf8WithoutByteOrderMark_data();
    void shouldHandOverUtf8WithoutByteOrderMark();
    void shouldReplacePageAndForgetOlderOnes();
    void shouldShowNewestPageWhenLoadStartsDuringWait();
    void shouldKeepRendererFromPageToPage();
    void shouldFindNothingUnderOtherAddresses_data();
    void shouldFindNothingUnderOtherAddresses();
    void shouldLoadHttpPicturesButNotLocalFiles();
    void shouldNotWaitForPicturesThatNeverArrive();
    void shouldRunNoScriptFromThePage_data();
    void shouldRunNoScriptFromThePage();
    void shouldRunProgramScriptsInItsOwnWorld();
    void shouldStayOnPageWhenMetaRefreshPointsElsewhere();
    void shouldDecideNavigation_data();
    void shouldDecideNavigation();
    void shouldOpenClickedLinkInBrowser_data();
    void shouldOpenClickedLinkInBrowser();
    void shouldOfferOnlyReaderActionsInContextMenu_data();
    void shouldOfferOnlyReaderActionsInContextMenu();
    void shouldCopySelectionFromContextMenu();

private:
    // Shows the view on the (offscreen) screen, so a mouse can click into it.
    static void showForMouse(HtmlView &view);
    // Returns the visible context menu that the click opened, or nullptr if none shows within 60
    // seconds.
    static QMenu *rightClick(HtmlView &view, const QPoint &at);
};

// The 640x480 size leaves room for the 60-pixel-high elements the mouse tests click; the view must
// be exposed before any input reaches it.
void TestHtmlView::showForMouse(HtmlView &view)
{
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Mouse events go to the focus proxy, so the tests cannot click until the view has one.
    QTRY_VERIFY_WITH_TIMEOUT(view.focusProxy() != nullptr, 60000);
}

QMenu *TestHtmlView::rightClick(HtmlView &view, const QPoint &at)
{
    // The point is taken in the proxy's coordinates, the same space centreOf measured in.
    QTest::mouseClick(view.focusProxy(), Qt::RightButton, {}, at);
    QMenu *menu = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        // The menu is looked up among the view's children, and it counts only once it is actually
        // visible.
        menu = view.findChild<QMenu *>();
        return menu && menu->isVisible();
    }, 60000);
    return shown ? menu : nullptr;
}

void TestHtmlView::shouldRunRendererButHaveNoDocumentBeforeFirstLoad()
{
    // The renderer starts with the view, so the first page does not wait for it; the empty
    // page it starts with is no document of the reader's.
    HtmlView view;
    // Set by the first successful load, which is the engine's own empty start page, since the test
    // shows no HTML before the check.
    bool emptyPageLoaded = false;
    connect(view.page(), &QWebEnginePage::loadingChanged, this, [&](const QWebEngineLoadingInfo &info) {
        emptyPageLoaded = emptyPageLoaded || info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    });
    // Both must hold: a renderer process exists and its start page has finished, so the checks
    // below do not race the start-up.
    QTRY_VERIFY_WITH_TIMEOUT(view.page()->renderProcessPid() > 0 && emptyPageLoaded, 60000);
    const qint64 renderer = view.page()->renderProcessPid();
    // Even with the start page loaded, the view reports no document and no bytes of its own.
    QVERIFY(!view.hasDocument());
    QVERIFY(view.currentPageBytes().isEmpty());
    QCOMPARE(evaluateText(view, QStringLiteral("String(document.body.childElementCount)")), QStringLiteral("0"));

    // showHtml returns with the document in place, and the unchanged renderer pid shows that the
    // first page reused the process already running.
    view.showHtml(page(QStringLiteral("<p>first</p>")));
    QVERIFY(view.hasDocument());
    QCOMPARE(view.page()->renderProcessPid(), renderer);
}

void TestHtmlView::shouldShowLargeCzechPageWhole_data()
{
    QTest::addColumn<QString>("head");

    // The head that declares UTF-8 in a meta tag.
    QTest::newRow("page declares its charset") << PageHead;
    // The charset then comes from the view's answer alone; without it the bytes would be
    // read as windows-1252.
    QTest::newRow("page declares nothing") << QStringLiteral("<html><body>");
}

void TestHtmlView::shouldShowLargeCzechPageWhole()
{
    QFETCH(QString, head);

    // Each paragraph is 245 characters and 458 bytes in UTF-8, since ř alone adds 400 bytes.
    const QString paragraph =
        QStringLiteral("<p>") + CzechWords + QStringLiteral(" úpěl ďábelské ódy. ")
        + QString(200, u'ř')
        + QStringLiteral("</p>");
    // About 12,245 paragraphs reach 3,000,000 characters, which is roughly 5.6 MB of UTF-8, above
    // the 5 MiB checked below.
    QString html = head;
    while (html.size() < 3000000)  // past 5 MB once most letters take two bytes
        html += paragraph;
    // The closing div is the last element, so finding its text proves that the page arrived whole
    // and was not cut short.
    html += QStringLiteral("<div id=\"end\">") + CzechWords + QStringLiteral("</div>") + PageTail;
    QVERIFY(html.toUtf8().size() > 5 * 1024 * 1024);

    HtmlView view;
    view.showHtml(html);

    // On a loaded machine a page this large can outlast the view's own bounded wait, so the
    // test waits for the parsed document itself; smaller pages check that the call waits.
    QTRY_VERIFY_WITH_TIMEOUT(evaluateText(view, QStringLiteral("document.readyState")) == QStringLiteral("complete"),
                             60000);
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('end').textContent")),
             CzechWords);
    QCOMPARE(evaluateText(view, QStringLiteral("document.characterSet")), QStringLiteral("UTF-8"));
    QCOMPARE(evaluateText(view, QStringLiteral("String(document.getElementsByTagName('p').length)")),
             QString::number((html.size() - head.size()) / paragraph.size()));
    // The view hands over exactly the UTF-8 encoding of the given text, byte for byte.
    QCOMPARE(view.currentPageBytes(), html.toUtf8());
}

void TestHtmlView::shouldHandOverUtf8WithoutByteOrderMark_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("expectedStart");

    // The page begins with plain ASCII.
    QTest::newRow("doctype first") << page(CzechWords) << QByteArray("<!DOCTYPE html>");
    // Starts with a non-ASCII letter, so any prefix would sit directly before multibyte bytes; the
    // expected start is given as raw bytes, so the check is on the encoded form.
    QTest::newRow("Czech letter first")
        << QStringLiteral("Žluť<p>") + CzechWords << QByteArray("\xC5\xBD" "lu\xC5\xA5");
    // Empty text must give empty bytes and an empty body.
    QTest::newRow("empty text") << QString() << QByteArray();
}

void TestHtmlView::shouldHandOverUtf8WithoutByteOrderMark()
{
    QFETCH(QString, html);
    QFETCH(QByteArray, expectedStart);

    HtmlView view;
    view.showHtml(html);

    const QByteArray bytes = view.currentPageBytes();
    // Whatever the text starts with, no three-byte mark may precede it.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.startsWith(expectedStart));
    // An empty page has nothing to search, so only emptiness is checked, both for the bytes and
    // for the document's text.
    if (html.isEmpty()) {
        QVERIFY(bytes.isEmpty());
        QCOMPARE(evaluateText(view, QStringLiteral("document.body.textContent")), QString());
    } else {
        // The Czech words must appear in the handed-over bytes in encoded form, and in the
        // document as decoded text.
        QVERIFY(bytes.contains("V\xC5\xA1" "e, \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88"));
        QVERIFY(evaluateText(view, QStringLiteral("document.body.textContent")).contains(CzechWords));
    }
}

void TestHtmlView::shouldReplacePageAndForgetOlderOnes()
{
    HtmlView view;
    view.showHtml(page(QStringLiteral("<p id=\"text\">first page</p>")));
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent")),
             QStringLiteral("first page"));

    view.showHtml(page(QStringLiteral("<p id=\"text\">second page</p>")));
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent")),
             QStringLiteral("second page"));
    QVERIFY(view.hasDocument());
    // Replacing a page leaves no history entry behind, so back has nothing to return to.
    QVERIFY(!view.history()->canGoBack());

    // Back, asked for anyway, must not bring the first page back.
    view.back();
    // Gives any navigation that back() might have started time to take effect before the text is
    // read again.
    QTest::qWait(300);
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent")),
             QStringLiteral("second page"));
}

void TestHtmlView::shouldShowNewestPageWhenLoadStartsDuringWait()
{
    // The wait pumps events, so a refresh (a timer tick, say) can load the next page while
    // the previous one is still on its way; the newer page must win and both calls return.
    HtmlView view;
    // The zero-delay timer can only fire while the outer showHtml pumps events, so innerDone being
    // true afterwards shows that the inner call ran and returned during the outer wait.
    bool innerDone = false;
    QTimer::singleShot(0, &view, [&] {
        view.showHtml(page(QStringLiteral("<p id=\"text\">newer</p>")));
        innerDone = true;
    });
    view.showHtml(page(QStringLiteral("<p id=\"text\">older</p>")));

    QVERIFY(innerDone);
    // The older page was still loading when the newer one started; the checks below show the newer
    // one won and left no history entry.
    QVERIFY(view.hasDocument());
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent")),
             QStringLiteral("newer"));
    QVERIFY(view.currentPageBytes().contains("newer"));
    QVERIFY(!view.history()->canGoBack());
}

void TestHtmlView::shouldKeepRendererFromPageToPage()
{
    // Starting a renderer for every page would cost each reload a process.
    HtmlView view;
    QList<qint64> renderers;
    QList<QUrl> urls;
    // Each round shows a new page and waits for its text before recording the renderer and
    // address.
    for (const QString &text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
        view.showHtml(page(QStringLiteral("<p id=\"text\">%1</p>").arg(text)));
        QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent")), text);
        renderers << view.page()->renderProcessPid();
        urls << view.url();
    }
    QVERIFY(renderers.first() > 0);
    // All three pids equal the first, so no page started a process of its own.
    QCOMPARE(renderers, QList<qint64>(3, renderers.first()));
    // Every page has an address of its own all the same.
    QCOMPARE(QSet<QUrl>(urls.cbegin(), urls.cend()).size(), 3);
    QVERIFY(!view.history()->canGoBack());
}

void TestHtmlView::shouldFindNothingUnderOtherAddresses_data()
{
    QTest::addColumn<QString>("address");  // "older": the page shown before the current one
    QTest::newRow("older page") << QStringLiteral("older");
    QTest::newRow("made-up page") << QStringLiteral("zelton-reader://page/999999");
    QTest::newRow("other host") << QStringLiteral("zelton-reader://other/1");
}

void TestHtmlView::shouldFindNothingUnderOtherAddresses()
{
    QFETCH(QString, address);
    HtmlView view;
    view.showHtml(page(QStringLiteral("<p>older</p>")));
    const QUrl older = view.url();
    view.showHtml(page(QStringLiteral("<p>current</p>")));
    const QUrl current = view.url();
    // "older" resolves to the address of the page shown before the current one; any other row is
    // parsed as a URL as it stands.
    const QUrl url = address == QLatin1String("older") ? older : QUrl(address);
    QVERIFY(url.isValid());

    // The current page's own load may still be ending; only the new address's end counts.
    std::optional<QWebEngineLoadingInfo::LoadStatus> end;
    connect(view.page(), &QWebEnginePage::loadingChanged, &view, [&](const QWebEngineLoadingInfo &info) {
        // Ignores events for the current page and events that only mark a start, so the first
        // finished or failed load of the new address is the one recorded.
        if (!end && info.url() != current && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            end = info.status();
    });
    // Let the page go there, so that only the scheme's answer decides.
    readerPage(view)->setReaderPageUrl(url);
    view.page()->load(url);
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 60000);
    // A failed load shows the scheme handler serves nothing under that address.
    QCOMPARE(*end, QWebEngineLoadingInfo::LoadFailedStatus);
}

void TestHtmlView::shouldLoadHttpPicturesButNotLocalFiles()
{
    // The same picture is served over HTTP and written to a local file, so only its source differs
    // between the two images.
    const QByteArray png = pngBytes(3, 2);
    LocalHttpServer server(LocalHttpServer::answering(png, "image/png"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile local(dir.filePath(QStringLiteral("local.png")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(png);
    local.close();

    // The server stands for the feed server: no other server on this machine is reached.
    HtmlView view;
    // The server's base address is given as the only place pictures may come from.
    view.setPictureSource(server.baseUrl(), dir.filePath(QStringLiteral("pictures")));
    view.showHtml(page(
        QStringLiteral("<img id=\"web\" src=\"%1\"><img id=\"local\" src=\"%2\">")
            .arg(server.baseUrl() + QStringLiteral("picture.png"),
                 QUrl::fromLocalFile(local.fileName()).toString())));

    // The server records each request's first line, trimmed, so this is the exact line a fetch of
    // the web picture produces.
    QTRY_VERIFY_WITH_TIMEOUT(server.requestLines().contains("GET /reader/picture.png HTTP/1.1"), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluateText(view, QStringLiteral("String(document.getElementById('web').naturalWidth)")),
        QStringLiteral("3"), 60000);
    // The local picture is settled (complete) and yet empty: it was refused, not slow.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluateText(view, QStringLiteral("String(document.getElementById('local').complete)")),
        QStringLiteral("true"), 60000);
    // A width of 0 on a settled image means the local file was never read.
    QCOMPARE(evaluateText(view, QStringLiteral("String(document.getElementById('local').naturalWidth)")),
             QStringLiteral("0"));
}

void TestHtmlView::shouldNotWaitForPicturesThatNeverArrive()
{
    // A silent answer keeps each connection open with no reply until stop(), so the picture can
    // never finish loading.
    LocalHttpServer server([](const QByteArray &) {
        LocalHttpServer::Response response;
        response.mode = LocalHttpServer::Response::Mode::Silent;
        return response;
    });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    HtmlView view;
    view.setPictureSource(server.baseUrl(), dir.filePath(QStringLiteral("pictures")));
    view.showHtml(page(QStringLiteral("<img src=\"%1never.png\"><p id=\"end\">%2</p>")
                             .arg(server.baseUrl(), CzechWords)));

    // showHtml returned with the text in place even though the picture was still pending.
    QVERIFY(view.hasDocument());
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('end').textContent")),
             CzechWords);
    // The picture is still on its way: the call came back before the whole load ended.
    QCOMPARE(evaluateText(view, QStringLiteral("document.readyState")), QStringLiteral("interactive"));
    // Ends the silent connection while the view still exists; the destructor would also stop the
    // server, but only after the view, declared later, is destroyed.
    server.stop();
}

void TestHtmlView::shouldRunNoScriptFromThePage_data()
{
    QTest::addColumn<QString>("body");

    // Each row tries a different way for page content to run script; every one of them would
    // change the title.
    QTest::newRow("script element") << QStringLiteral("<script>document.title = 'script';</script>");
    QTest::newRow("inline error handler")
        << QStringLiteral("<img src=\"zelton-reader:missing\" onerror=\"document.title = 'onerror'\">");
    QTest::newRow("load handler") << QStringLiteral("<svg onload=\"document.title = 'onload'\"></svg>");
    QTest::newRow("script in a frame")
        << QStringLiteral("<iframe srcdoc=\"<script>parent.document.title = 'frame'</script>\"></iframe>");
}

void TestHtmlView::shouldRunNoScriptFromThePage()
{
    QFETCH(QString, body);

    HtmlView view;
    view.showHtml(page(body + QStringLiteral("<p>after</p>")));

    // Once the whole load is over every handler that could have run has run.
    QTRY_COMPARE_WITH_TIMEOUT(evaluateText(view, QStringLiteral("document.readyState")),
                              QStringLiteral("complete"), 60000);
    // The title still holds PageHead's value, so none of the row's scripts ran.
    QCOMPARE(evaluateText(view, QStringLiteral("document.title")), QStringLiteral("clean"));
    // The view's own title agrees with the document's.
    QCOMPARE(view.title(), QStringLiteral("clean"));
}

void TestHtmlView::shouldRunProgramScriptsInItsOwnWorld()
{
    HtmlView view;
    view.showHtml(page(QStringLiteral("<p id=\"text\">page</p>")));

    // A script in the application world can change the page's elements.
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent = 'set'; "
                                               "document.getElementById('text').textContent")),
             QStringLiteral("set"));
    // The page's rendered text shows the change, so both worlds share one document.
    QCOMPARE(evaluateText(view, QStringLiteral("document.body.innerText.trim()")), QStringLiteral("set"));
}

void TestHtmlView::shouldStayOnPageWhenMetaRefreshPointsElsewhere()
{
    LocalHttpServer server(LocalHttpServer::answering(ElsewherePage, "text/html"));
    QList<QUrl> opened;

    HtmlView view;
    // Records opened links instead of handing them on, so the test can prove that the refresh
    // opened nothing.
    readerPage(view)->setLinkOpener([&opened](const QUrl &url) { opened << url; });
    view.showHtml(QStringLiteral("<!DOCTYPE html><html><head>"
                                   "<meta http-equiv=\"refresh\" content=\"0; url=%1elsewhere\">"
                                   "</head><body><p id=\"text\">reader</p></body></html>")
                        .arg(server.baseUrl()));
    const QUrl readerUrl = view.url();

    QTRY_COMPARE_WITH_TIMEOUT(evaluateText(view, QStringLiteral("document.readyState")),
                              QStringLiteral("complete"), 60000);
    // A refresh of no delay falls due at once; give it time to try.
    QTest::qWait(1000);
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent")),
             QStringLiteral("reader"));
    QCOMPARE(view.url(), readerUrl);
    // No request reached the server, so the refresh never fetched the other page.
    QVERIFY(server.requestLines().isEmpty());
    // The refresh was not passed on to the link opener either.
    QVERIFY(opened.isEmpty());
}

void TestHtmlView::shouldDecideNavigation_data()
{
    // Each row gives a navigation and the expected verdict: whether the page accepts it, and
    // whether it passes it to the link opener.
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("opened");

    // The same address the test sets as the reader's page, so rows with it count as the current
    // page.
    const QUrl readerUrl(QStringLiteral("zelton-reader://page/7"));
    const QUrl http(QStringLiteral("http://127.0.0.1:8080/reader/news.html"));
    using P = QWebEnginePage;

    // The current reader page is accepted when typed, reloaded or moved to an anchor, and never
    // opened outside.
    QTest::newRow("reader page loaded") << readerUrl << int(P::NavigationTypeTyped) << true << true << false;
    QTest::newRow("reader page reloaded")
        << readerUrl << int(P::NavigationTypeReload) << true << true << false;
    QTest::newRow("anchor of reader page")
        << QUrl(QStringLiteral("zelton-reader://page/7#kontakty")) << int(P::NavigationTypeLinkClicked)
        << true << true << false;
    // Any other reader address is refused, as is the reader page inside a frame.
    QTest::newRow("older reader page")
        << QUrl(QStringLiteral("zelton-reader://page/6")) << int(P::NavigationTypeLinkClicked) << true
        << false << false;
    QTest::newRow("reader page in a frame")
        << readerUrl << int(P::NavigationTypeTyped) << false << false << false;

    // Clicked http, https and mailto links in the main frame are refused here and passed to the
    // opener.
    QTest::newRow("http link clicked") << http << int(P::NavigationTypeLinkClicked) << true << false << true;
    QTest::newRow("https link clicked")
        << QUrl(QStringLiteral("https://127.0.0.1/reader/")) << int(P::NavigationTypeLinkClicked) << true
        << false << true;
    QTest::newRow("mail link clicked")
        << QUrl(QStringLiteral("mailto:info@127.0.0.1")) << int(P::NavigationTypeLinkClicked) << true
        << false << true;
    // Clicked file and javascript links are neither loaded nor opened.
    QTest::newRow("file link clicked")
        << QUrl(QStringLiteral("file:///etc/passwd")) << int(P::NavigationTypeLinkClicked) << true << false
        << false;
    QTest::newRow("script link clicked")
        << QUrl(QStringLiteral("javascript:alert(1)")) << int(P::NavigationTypeLinkClicked) << true << false
        << false;
    QTest::newRow("link clicked in a frame")
        << http << int(P::NavigationTypeLinkClicked) << false << false << false;

    // Navigations that are not clicks are refused without opening anything, whatever their scheme.
    QTest::newRow("typed") << http << int(P::NavigationTypeTyped) << true << false << false;
    QTest::newRow("form submitted") << http << int(P::NavigationTypeFormSubmitted) << true << false << false;
    QTest::newRow("back or forward") << http << int(P::NavigationTypeBackForward) << true << false << false;
    QTest::newRow("reload") << http << int(P::NavigationTypeReload) << true << false << false;
    QTest::newRow("meta refresh") << http << int(P::NavigationTypeOther) << true << false << false;
    QTest::newRow("redirect") << http << int(P::NavigationTypeRedirect) << true << false << false;
    QTest::newRow("blank page") << QUrl(QStringLiteral("about:blank")) << int(P::NavigationTypeOther) << true
                                << false << false;
    QTest::newRow("data page")
        << QUrl(QStringLiteral("data:text/html,<p>x</p>")) << int(P::NavigationTypeOther) << true << false
        << false;
}

// Runs the page's decision directly, with no real navigation, so each row tests the rule alone.
void TestHtmlView::shouldDecideNavigation()
{
    QFETCH(QUrl, url);
    QFETCH(int, type);
    QFETCH(bool, mainFrame);
    QFETCH(bool, accepted);
    QFETCH(bool, opened);

    HtmlView view;
    ReaderPage *page = readerPage(view);
    QVERIFY(page);
    // Sets the current reader page to the address the data rows treat as current.
    page->setReaderPageUrl(QUrl(QStringLiteral("zelton-reader://page/7")));
    QList<QUrl> openedUrls;
    page->setLinkOpener([&openedUrls](const QUrl &link) { openedUrls << link; });

    // The navigation type travels through the rows as an int and is cast back here.
    QCOMPARE(page->acceptNavigationRequest(url, QWebEnginePage::NavigationType(type), mainFrame), accepted);
    // Exactly the clicked URL is opened once, or nothing at all.
    QCOMPARE(openedUrls, opened ? QList<QUrl>{url} : QList<QUrl>{});
}

void TestHtmlView::shouldOpenClickedLinkInBrowser_data()
{
    QTest::addColumn<QString>("target");

    // The link is tested with no target and with a target of "_blank", which opens a new window.
    QTest::newRow("same window") << QString();
    QTest::newRow("new window") << QStringLiteral("_blank");
}

void TestHtmlView::shouldOpenClickedLinkInBrowser()
{
    QFETCH(QString, target);

    LocalHttpServer server(LocalHttpServer::answering(ElsewherePage, "text/html"));
    const QUrl link(server.baseUrl() + QStringLiteral("article?id=5"));
    QList<QUrl> opened;

    HtmlView view;
    readerPage(view)->setLinkOpener([&opened](const QUrl &url) { opened << url; });
    // The view must be shown and have its focus proxy before the page is loaded and clicked.
    showForMouse(view);
    view.showHtml(page(QStringLiteral("<p id=\"text\">reader</p>"
                                        "<a id=\"link\" target=\"%1\" href=\"%2\" style=\"display:block;"
                                        "width:300px;height:60px\">článek</a>")
                             .arg(target, link.toString())));
    const QUrl readerUrl = view.url();
    const QPoint at = centreOf(view, QStringLiteral("link"));
    // A null point means the link could not be located.
    QVERIFY(!at.isNull());

    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at);

    // Waits for the opener to receive exactly the link's URL, once.
    QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{link}, 60000);
    // The view stayed on the reader's page, and the server saw no request, so the link was opened
    // outside the view and not loaded in it.
    QCOMPARE(view.url(), readerUrl);
    QCOMPARE(evaluateText(view, QStringLiteral("document.getElementById('text').textContent")),
             QStringLiteral("reader"));
    QVERIFY(server.requestLines().isEmpty());
}

void TestHtmlView::shouldOfferOnlyReaderActionsInContextMenu_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("actions");

    // The expected menu entries, in order and without separators; a link adds its own copy entry
    // first.
    QTest::newRow("on text") << QStringLiteral("text") << QStringList{Texts::MenuCopy, Texts::MenuSelectAll};
    QTest::newRow("on a link") << QStringLiteral("link")
                               << QStringList{Texts::MenuCopyLink, Texts::MenuCopy, Texts::MenuSelectAll};
}

void TestHtmlView::shouldOfferOnlyReaderActionsInContextMenu()
{
    QFETCH(QString, element);
    QFETCH(QStringList, actions);

    HtmlView view;
    showForMouse(view);
    // The link points at port 1 and is only right-clicked here, never followed.
    view.showHtml(page(QStringLiteral("<p id=\"text\" style=\"height:60px\">") + CzechWords
                         + QStringLiteral("</p><a id=\"link\" href=\"http://127.0.0.1:1/reader/\" "
                                          "style=\"display:block;width:300px;height:60px\">odkaz</a>")));
    const QPoint at = centreOf(view, element);
    QVERIFY(!at.isNull());

    QMenu *menu = rightClick(view, at);
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu), actions);
    // Closes the menu so that none is left open when the view is destroyed.
    menu->close();
}

void TestHtmlView::shouldCopySelectionFromContextMenu()
{
    HtmlView view;
    showForMouse(view);
    view.showHtml(page(QStringLiteral("<p id=\"text\" style=\"height:60px\">") + CzechWords
                         + QStringLiteral("</p>")));
    const QPoint at = centreOf(view, QStringLiteral("text"));
    QVERIFY(!at.isNull());
    // Cleared so that stale text cannot satisfy the final comparison.
    QApplication::clipboard()->clear();

    // Nothing selected yet: copying has nothing to take.
    QMenu *menu = rightClick(view, at);
    QVERIFY(menu);
    QAction *copy = findAction(menu, Texts::MenuCopy);
    QAction *selectAll = findAction(menu, Texts::MenuSelectAll);
    QVERIFY(copy && selectAll);
    // With nothing selected, Copy is offered but disabled.
    QVERIFY(!copy->isEnabled());
    selectAll->trigger();
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(evaluateText(view, QStringLiteral("window.getSelection().toString().trim()")),
                              CzechWords, 60000);

    // Waits until the first menu is gone, so the next rightClick cannot find the old menu instead
    // of the new one.
    QTRY_VERIFY_WITH_TIMEOUT(!view.findChild<QMenu *>(), 60000);
    menu = rightClick(view, at);
    QVERIFY(menu);
    copy = findAction(menu, Texts::MenuCopy);
    // With the words selected, Copy is now enabled and puts them on the clipboard.
    QVERIFY(copy && copy->isEnabled());
    copy->trigger();
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text().trimmed(), CzechWords, 60000);
}

ZR_WEB_VIEW_TEST_MAIN(TestHtmlView)

#include "TestHtmlView.moc"
