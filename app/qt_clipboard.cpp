#include "app/qt_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocument>
#include <memory>

#include "platform/qt/qt_platform.h"
#include "platform/rtf.h"

namespace app {
namespace {

// The names under which programs on this system offer RTF, in the order they are looked at.
const char* const kRtfFormats[] = {"text/rtf", "application/rtf", "text/richtext"};

}  // namespace

void QtViewClipboard::Put(const platform::RichText& fragment) {
    auto mime = std::make_unique<QMimeData>();
    QString text = QString::fromStdU16String(fragment.Text());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mime->setText(text);
    const QByteArray rtf = QByteArray::fromStdString(platform::WriteRtf(fragment));
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    QTextDocument html;
    platform::qt::FillQTextDocument(fragment, html);
    // Other programs get the table at its own size; the larger pixel size is for this screen only.
    QFont font(QString::fromStdString(fragment.Font().name));
    font.setPointSizeF(fragment.Font().half_points / 2.0);
    html.setDefaultFont(font);
    mime->setHtml(html.toHtml());
    // The clipboard owns the data from here on.
    QApplication::clipboard()->setMimeData(mime.release());
}

bool QtViewClipboard::HasText() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return mime != nullptr && mime->hasText();
}

std::optional<std::string> QtViewClipboard::Rtf() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (mime == nullptr) {
        return std::nullopt;
    }
    for (const char* format : kRtfFormats) {
        if (mime->hasFormat(QLatin1String(format))) {
            return mime->data(QLatin1String(format)).toStdString();
        }
    }
    return std::nullopt;
}

std::optional<std::u16string> QtViewClipboard::Text() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (mime == nullptr || !mime->hasText()) {
        return std::nullopt;
    }
    return mime->text().toStdU16String();
}

}  // namespace app
