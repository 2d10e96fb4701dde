/*
 * Carries out the platform interfaces with Qt and converts between the program's values and Qt's.
 * Message boxes, event pumping and the view timer run on the Qt event loop. The font functions
 * share ViewFont's pixel sizes for fixed-pitch text, while colours pass through one pair of
 * converters. Rich text goes into a QTextDocument by way of InsertRichText and comes back through
 * FromQTextDocument; the two sides count line breaks differently, and QTextPosition converts the
 * positions.
 */
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTranslator>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/text_codec.h"

namespace platform::qt {

MsgAnswer QtMessageBoxes::Show(const MessageRequest& request) {
    QMessageBox box(parent_);
    box.setWindowTitle(Q(request.caption));
    QString text = Q(request.text);
    // Qt breaks a line at LF alone, while the request joins its lines with CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    switch (request.icon) {
        case MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::None:
            break;
    }
    struct Button {
        MsgAnswer answer;
        QMessageBox::StandardButton button;
    };
    static constexpr Button kButtons[] = {
        {MsgAnswer::Ok, QMessageBox::Ok},
        {MsgAnswer::Cancel, QMessageBox::Cancel},
        {MsgAnswer::Yes, QMessageBox::Yes},
        {MsgAnswer::No, QMessageBox::No},
    };
    QMessageBox::StandardButtons buttons;
    switch (request.buttons) {
        case MsgButtons::Ok:
            buttons = QMessageBox::Ok;
            break;
        case MsgButtons::OkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case MsgButtons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
    }
    box.setStandardButtons(buttons);
    for (const Button& b : kButtons) {
        // A default that the box does not show is passed over: a YesNo request that leaves
        // default_answer at Ok gets no default button from here.
        if (b.answer == request.default_answer && (buttons & b.button)) {
            box.setDefaultButton(b.button);
        }
    }
    const int result = box.exec();
    for (const Button& b : kButtons) {
        if (result == b.button) {
            return b.answer;
        }
    }
    // A box that ended without one of the four buttons counts as the most cautious answer its set
    // offers.
    return request.buttons == MsgButtons::YesNo      ? MsgAnswer::No
           : request.buttons == MsgButtons::OkCancel ? MsgAnswer::Cancel
                                                     : MsgAnswer::Ok;
}

// Handlers of timers and buttons run inside this call, so a routine that pumps must expect the
// state it shares with them to have changed on return.
void QtMessagePump::Pump() {
    QCoreApplication::processEvents();
}

void QtMessagePump::PumpIdle(int max_wait_ms) {
    QCoreApplication::processEvents();
    // Nothing to receive: give the core away for a moment instead of polling flat out. Events that
    // arrive meanwhile wait at most this long; the adapter queues the frames.
    QThread::usleep(static_cast<unsigned long>(max_wait_ms) * 1000);
}

QtViewTimer::QtViewTimer(std::function<void()> tick) : tick_(std::move(tick)) {
    timer_.setInterval(30);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (tick_) {
            tick_();
        }
    });
}

void QtViewTimer::SetEnabled(bool enabled) {
    // Starting a running QTimer begins its interval anew, so repeated enabling at less than 30 ms
    // apart would hold the tick back for good; the test makes such calls harmless.
    if (enabled && !timer_.isActive()) {
        timer_.start();
    } else if (!enabled && timer_.isActive()) {
        timer_.stop();
    }
}

// The application keeps only a pointer to the translator, so the caller must hold the result for
// as long as Qt's own texts are to stay Japanese. When the translation cannot be loaded, the
// object is still returned, just not installed.
std::unique_ptr<QTranslator> InstallJapanese(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(translator.get());
    }
    // Substitutes count only where the named font is not installed, and are tried in the order
    // given.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
    app.setFont(PGothicFont(9));
    return translator;
}

QFont ViewFont(const QString& family, double points) {
    QFont font(family);
    // IPAGothic, which stands in for "ＭＳ ゴシック", needs a half-width cell of 7 px for its letters:
    // at 12 px (9 points at the 96 pixels an inch that the window layout counts) the three stems of
    // "m" run into one grey block, from 13 px on they stay apart. Up to 16 px the font asks to be
    // drawn in black and white, grid-fitted (its gasp table), which keeps the stems sharp.
    const int pixels = std::max(13, static_cast<int>(std::lround(points * 96.0 / 72.0)));
    // Set in pixels, so the size does not follow the screen's resolution: 9 points give 12 and are
    // raised to 13, 12 points give 16 and are drawn without smoothing, 13 points give 17 and are
    // smoothed.
    font.setPixelSize(pixels);
    if (pixels <= 16) {
        font.setStyleStrategy(QFont::NoAntialias);
    }
    return font;
}

QFont GothicFont(double points) {
    QFont font = ViewFont(QStringLiteral("ＭＳ ゴシック"), points);
    // setStyleHint also sets the style strategy, and its default would undo the NoAntialias chosen
    // by ViewFont, so the current one is handed back in.
    font.setStyleHint(QFont::TypeWriter, font.styleStrategy());
    font.setFixedPitch(true);
    return font;
}

QFont PGothicFont(double points) {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    // Sized in points, unlike ViewFont, so this font does follow the screen's resolution.
    font.setPointSizeF(points);
    return font;
}

QColor FromColorValue(uint32_t value) {
    // Red lies in the lowest byte: 0xFF8000 is red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

uint32_t ToColorValue(const QColor& color) {
    // The inverse of FromColorValue for opaque colours; alpha is dropped, and the top byte stays
    // 0.
    return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
           (static_cast<uint32_t>(color.blue()) << 16);
}

void InsertRichText(const RichText& doc, QTextCursor& cursor) {
    // A table uses few colour pairs; Qt finds a format that it has seen before faster.
    std::unordered_map<uint64_t, QTextCharFormat> formats;
    const auto format_of = [&formats](const RichRun& run) -> const QTextCharFormat& {
        // Both colours make up the key, text colour in the upper 32 bits and background in the
        // lower, so each pair gets one format of its own. A kAutoColor half sets no property,
        // which is how FromQTextDocument later knows it as automatic.
        const auto [it, added] = formats.try_emplace(uint64_t{run.color} << 32 | run.back);
        if (added) {
            if (run.color != kAutoColor) {
                it->second.setForeground(FromColorValue(run.color));
            }
            if (run.back != kAutoColor) {
                it->second.setBackground(FromColorValue(run.back));
            }
        }
        return it->second;
    };
    const std::u16string& text = doc.Text();
    // The edit block makes the removal and all the inserts one undo step and spares a layout after
    // each run.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Runs on across the runs and is not reset to run.start, so the runs must come in text order.
    size_t i = 0;
    QString piece;
    for (const RichRun& run : doc.Runs()) {
        const auto end = static_cast<size_t>(run.start + run.length);
        if (i >= end) {
            continue;  // only the LF of a CR LF, which went in with the CR
        }
        piece.clear();
        piece.reserve(static_cast<qsizetype>(end - i));
        for (; i < end; ++i) {
            const char16_t c = text[i];
            if (c == u'\r' || c == u'\n') {
                // The look-ahead goes by the whole text, not the run, so a CR LF split between two
                // runs still makes one paragraph. For "a\r\nb" with a run ending after the CR, i
                // moves on to 3, and a next run holding just the LF has nothing left.
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                    ++i;
                }
                piece += QChar::ParagraphSeparator;
            } else {
                piece += QChar(c);
            }
        }
        cursor.insertText(piece, format_of(run));
    }
    cursor.endEditBlock();
}

void FillQTextDocument(const RichText& doc, QTextDocument& out) {
    out.clear();
    // Half points are halved first: 18 become 9 points, which ViewFont draws at 13 px.
    out.setDefaultFont(ViewFont(Q(doc.Font().name), doc.Font().half_points / 2.0));
    // A fill is no edit that can be undone; without undo records it also takes less time and memory.
    const bool undo = out.isUndoRedoEnabled();
    out.setUndoRedoEnabled(false);
    QTextCursor cursor(&out);
    InsertRichText(doc, cursor);
    // Put back as the caller had it, so a document that had undo starts recording again after the
    // fill.
    out.setUndoRedoEnabled(undo);
}

RichText FromQTextDocument(const QTextDocument& doc) {
    // The text first, then its colours: each array is made once, at its size.
    std::u16string text;
    // characterCount already has one separator for each block; blockCount adds room for the second
    // character of CR LF.
    text.reserve(static_cast<size_t>(doc.characterCount() + doc.blockCount()));
    std::vector<RichRun> coloured;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            const auto start = static_cast<int32_t>(text.size());
            QString piece = fragment.text();
            // A line break inside a paragraph becomes CR LF too. It is replaced before the length
            // is taken, so the run's start and length count in the finished text.
            piece.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
            text.append(reinterpret_cast<const char16_t*>(piece.utf16()), static_cast<size_t>(piece.size()));
            const QTextCharFormat format = fragment.charFormat();
            const uint32_t color = format.hasProperty(QTextFormat::ForegroundBrush)
                                       ? ToColorValue(format.foreground().color())
                                       : kAutoColor;
            const uint32_t back = format.hasProperty(QTextFormat::BackgroundBrush)
                                      ? ToColorValue(format.background().color())
                                      : kAutoColor;
            if (color != kAutoColor || back != kAutoColor) {
                coloured.push_back({start, static_cast<int32_t>(text.size()) - start, color, back});
            }
        }
        // No break after the last block, or every trip through Qt would add an empty paragraph.
        if (block.next().isValid()) {
            text += u"\r\n";
        }
    }
    RichText out;
    out.SetText(std::move(text));
    for (const RichRun& run : coloured) {
        // The colour setters work on the selection, so each run is selected first; the final
        // Select(0, 0) leaves no run selected in the result.
        out.Select(run.start, run.length);
        out.SetSelColor(run.color);
        out.SetSelBackColor(run.back);
    }
    out.Select(0, 0);
    return out;
}

// Turns an index into text with CR LF breaks into a QTextDocument position, where a break is one
// character. In "ab\r\ncd" index 4, the "c", becomes 3. Index 3, between CR and LF, also gives 3,
// the start of the next line. An index outside the text is moved to its nearest end.
int QTextPosition(std::u16string_view text, int pos) {
    pos = std::clamp(pos, 0, static_cast<int>(text.size()));
    int crlf = 0;
    for (int i = 1; i < pos; ++i) {
        crlf += text[static_cast<size_t>(i) - 1] == u'\r' && text[static_cast<size_t>(i)] == u'\n';
    }
    return pos - crlf;
}

}  // namespace platform::qt
