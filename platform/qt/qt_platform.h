// The Qt forms of the platform layers: message boxes, the message pump, fonts and translations,
// and the conversion between the rich-text document and Qt's text documents.
#pragma once

#include <QFont>
#include <QString>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "platform/view_timer.h"

class QApplication;

namespace platform::qt {

inline QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string S(const QString& text) {
    return text.toStdString();
}

// Modal message boxes with Qt's own (Japanese) buttons, owned by the given window.
class QtMessageBoxes : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    MsgAnswer Show(const MessageRequest& request) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

  private:
    QWidget* parent_;
};

// Processes the pending events once.
class QtMessagePump : public MessagePump {
  public:
    void Pump() override;
    void PumpIdle(int max_wait_ms) override;
};

// A window's view timer: 30 ms, precise, firing its tick on the user-interface thread.
class QtViewTimer : public ViewTimer {
  public:
    explicit QtViewTimer(std::function<void()> tick);
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
    std::function<void()> tick_;
};

// Installs the Japanese translations of Qt's own dialogs and maps the Windows Japanese fonts to
// the installed Japanese fonts. The returned translator must outlive the application's dialogs.
std::unique_ptr<QTranslator> InstallJapanese(QApplication& app);

// A font of the table view at a point size, as the screen draws it legibly: never below 13 px, and
// in black and white up to 16 px.
QFont ViewFont(const QString& family, double points);

// "ＭＳ ゴシック" (monospace) as the table view draws it, or "ＭＳ Ｐゴシック" (proportional), at a
// point size.
QFont GothicFont(double points);
QFont PGothicFont(double points);

// Windows colour value (red + 256 * green + 65536 * blue) to QColor and back.
QColor FromColorValue(uint32_t value);
uint32_t ToColorValue(const QColor& color);

// The document's text with its colours at the cursor, in place of its selection, as one edit (one
// undo step, one pass of the document's layout). A line end (CR LF, a lone CR or a lone LF) becomes
// one paragraph break, whatever the colours of its two characters. The cursor ends after the text.
void InsertRichText(const RichText& doc, QTextCursor& cursor);

// The document's text with its colours into a Qt document in place of what it held, leaving no undo
// history; and back (paragraph breaks become CR LF). Neither lays the document out.
void FillQTextDocument(const RichText& doc, QTextDocument& out);
RichText FromQTextDocument(const QTextDocument& doc);

// The position in a Qt document filled from `text` of the position `pos` in `text` (0..size), where
// a CR LF counts as two characters and the paragraph break in its place as one.
int QTextPosition(std::u16string_view text, int pos);

}  // namespace platform::qt
