#include "view/NewsMarks.h"

#include "common/Texts.h"
#include "view/ProgramScript.h"

#include <QJsonArray>

namespace {

// The sheet lives in the program's world for as long as the document does.
const QString Sheet = QStringLiteral("window.zeltonNewsMarks");
// What a marked card carries: a data attribute, which the engine matches card by card. A
// selector that counts the body's children (:nth-child) makes it count each card's siblings
// again for every card, which on a page of 20,000 cards takes seconds at every style change.
const QString MarkAttribute = QStringLiteral("data-zelton-new");

} // namespace

QString newsMarksScript(const QList<int> &cardIndexes, const QString &cardSelector)
{
    QJsonArray indexes;
    for (const int index : cardIndexes)
        indexes.append(index);
    return QStringLiteral(R"JS(((indexes, text, cardSelector, mark) => {
  const apply = () => {
    if (!%1) {
      %1 = new CSSStyleSheet();
      %1.replaceSync(`[${mark}] { overflow: visible !important; }
        [${mark}]::before {
          content: ${JSON.stringify(text)}; position: absolute; z-index: 2000; top: -7px; left: 12px;
          padding: 1px 7px; border-radius: 8px; background: #c62828; color: #ffffff;
          font: bold 12px/16px Arial, Tahoma, sans-serif; letter-spacing: 0; box-shadow: 0 1px 2px rgba(0,0,0,.35);
        }`);
    }
    if (!document.body)
      return;
    // The cards are boxes of the body; the rest are spacers and the offline mark.
    const wanted = new Set(indexes);
    let card = 0;
    for (const box of document.body.children) {
      const marked = !!cardSelector && box.matches(cardSelector) && wanted.has(card++);
      if (marked !== box.hasAttribute(mark))
        marked ? box.setAttribute(mark, '') : box.removeAttribute(mark);
    }
    if (!document.adoptedStyleSheets.includes(%1))
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, %1];
  };
  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', apply, { once: true });
  else
    apply();
})()JS")
               .arg(Sheet)
           + scriptValue(indexes) + QStringLiteral(", ") + scriptValue(Texts::NewMark) + QStringLiteral(", ")
           + scriptValue(cardSelector) + QStringLiteral(", ") + scriptValue(MarkAttribute) + QStringLiteral(");");
}

QString countNewsMarksScript()
{
    return QStringLiteral(R"JS((() => {
  if (!document.body)
    return 0;
  let marked = 0;
  for (const box of document.body.children) {
    if (getComputedStyle(box, '::before').content !== 'none')
      ++marked;
  }
  return marked;
})())JS");
}
