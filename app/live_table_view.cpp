/*
 * Draws a rich-text document and maps between pixels and text positions, using an index of line
 * starts and one stored advance per character. Painting, hit-testing, scroll ranges and row lookup
 * read that index, so IndexLines must run whenever the document is replaced. SetDocument does
 * this: it notes the rows of both selection ends, swaps the text, reindexes and finds the rows
 * again. Positions count UTF-16 units from the start of the text, and the selection lies between
 * anchor_ and caret_.
 */
#include "app/live_table_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_platform.h"

namespace app {
namespace {

// Blank pixels beside the text; PositionAt must take off the same margin that paintEvent adds.
constexpr int kMargin = 4;

QString Piece(const std::u16string& text, int start, int length) {
    return QString::fromUtf16(text.data() + start, length);
}

// The head of a table line: the row's identifier as the table writes it first (with the extended
// table's mark), up to the first two blanks after a visible character. A line without them (the
// footer) is its own head.
std::u16string_view LineHead(std::u16string_view line) {
    // For "7E8  8  01" the scan stops at i = 3 and gives "7E8". Comparing i + 1 with the size
    // keeps an empty line from wrapping the unsigned value.
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] == u' ' && line[i + 1] == u' ' && line[i - 1] != u' ') {
            return line.substr(0, i);
        }
    }
    return line;
}

}  // namespace

LiveTableView::LiveTableView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The font is set before measuring: ascii_advance_ and the stored advances_ hold only for this
    // font.
    setFont(platform::qt::GothicFont(9));
    ascii_advance_ = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Gives even an empty view one line starting at 0, which LineText, PlaceOf and PositionAt
    // count on.
    IndexLines();
}

void LiveTableView::SetDocument(platform::RichText document) {
    // Each tick's table may list new rows above the selection: both ends stay on their rows.
    const bool caret_only = caret_ == anchor_;
    // Places are read from the old text and index, so this comes before the move. PlaceOf copies
    // the head because a view would dangle afterwards.
    const RowPlace anchor = PlaceOf(anchor_);
    const RowPlace caret = caret_only ? anchor : PlaceOf(caret_);
    document_ = std::move(document);
    IndexLines();
    // Needs the new index. When the row is gone, the old position is kept, cut to the new length.
    anchor_ = PositionOf(anchor, anchor_);
    caret_ = caret_only ? anchor_ : PositionOf(caret, caret_);
    UpdateScrollBars();
    viewport()->update();
}

// The result points into document_ and is valid until the next SetDocument; line must be an
// existing index.
std::u16string_view LiveTableView::LineText(int line) const {
    const std::u16string& text = document_.Text();
    const int begin = line_starts_[line];
    int end = line + 1 < static_cast<int>(line_starts_.size()) ? line_starts_[line + 1]
                                                               : static_cast<int>(text.size());
    while (end > begin && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) {
        --end;
    }
    return std::u16string_view(text).substr(begin, end - begin);
}

LiveTableView::RowPlace LiveTableView::PlaceOf(int position) const {
    const int line = static_cast<int>(std::upper_bound(line_starts_.begin(), line_starts_.end(), position) -
                                      line_starts_.begin()) -
                     1;
    const std::u16string_view text = LineText(line);
    RowPlace place{.head = std::u16string(LineHead(text)),
                   .offset = position - line_starts_[line],
                   .length = static_cast<int>(text.size())};
    for (int i = 0; i < line; ++i) {
        place.occurrence += LineHead(LineText(i)) == place.head ? 1 : 0;
    }
    return place;
}

int LiveTableView::PositionOf(const RowPlace& place, int fallback) const {
    int occurrence = 0;
    for (int line = 0; line < static_cast<int>(line_starts_.size()); ++line) {
        const std::u16string_view text = LineText(line);
        // The count goes up only on a matching head: for occurrence 2 the matches numbered 0 and 1
        // are skipped and the next is taken.
        if (LineHead(text) != place.head || occurrence++ < place.occurrence) {
            continue;
        }
        // A place inside the line's text stays inside it; one at its end or in the line end keeps
        // its distance from the end.
        const int length = static_cast<int>(text.size());
        // Offset 5 of 20 in a line now 3 long gives 3; offset 20 of 20 in a line now 25 long gives
        // 25.
        const int offset = place.offset < place.length ? std::min(place.offset, length)
                                                       : length + place.offset - place.length;
        return std::min(line_starts_[line] + offset, document_.Length());
    }
    return std::min(fallback, document_.Length());
}

qreal LiveTableView::Advance(int pos) const {
    const std::u16string& text = document_.Text();
    const char16_t c = text[pos];
    if (c < 0x80) {
        return ascii_advance_;
    }
    // The first half has already brought the pair's whole width; zero here keeps it from counting
    // twice.
    if (QChar::isLowSurrogate(c) && pos > 0 && QChar::isHighSurrogate(text[pos - 1])) {
        return 0;
    }
    const bool pair = QChar::isHighSurrogate(c) && pos + 1 < static_cast<int>(text.size()) &&
                      QChar::isLowSurrogate(text[pos + 1]);
    const char32_t code = pair ? QChar::surrogateToUcs4(c, text[pos + 1]) : c;
    // Each code point is measured once, then looked up. The map is mutable because const methods
    // such as PositionAt fill it.
    auto it = advances_.find(code);
    if (it == advances_.end()) {
        const qreal advance = QFontMetricsF(font()).horizontalAdvance(Piece(text, pos, pair ? 2 : 1));
        it = advances_.emplace(code, advance).first;
    }
    return it->second;
}

qreal LiveTableView::Width(int begin, int end) const {
    // Advances are whole 64ths of a pixel: any order of adding them gives the same sum.
    const std::u16string& text = document_.Text();
    int ascii = 0;
    qreal others = 0;
    for (int pos = begin; pos < end; ++pos) {
        if (text[pos] < 0x80) {
            ++ascii;
        } else {
            others += Advance(pos);
        }
    }
    return ascii * ascii_advance_ + others;
}

void LiveTableView::IndexLines() {
    // Widths come from one advance per character (the table's font is fixed-pitch), so indexing a
    // table of thousands of lines shapes no text.
    const std::u16string& text = document_.Text();
    line_starts_.assign(1, 0);
    qreal widest = 0;
    int line_start = 0;
    const int size = static_cast<int>(text.size());
    for (int i = 0; i < size; ++i) {
        // CR LF is one break, taken at the LF. In "A\r\nB" the CR at 1 is passed over, and the LF
        // at 2 gives end 1 and the next start 3.
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= size || text[i + 1] != u'\n'))) {
            const int end = (text[i] == u'\n' && i > 0 && text[i - 1] == u'\r') ? i - 1 : i;
            widest = std::max(widest, Width(line_start, end));
            line_start = i + 1;
            line_starts_.push_back(line_start);
        }
    }
    widest = std::max(widest, Width(line_start, size));
    widest_line_ = static_cast<int>(std::ceil(widest)) + 2 * kMargin;
}

int LiveTableView::LineHeight() const {
    return QFontMetrics(font()).lineSpacing();
}

// Vertical units are lines, horizontal ones pixels. With 100 lines and room for 20 whole ones the
// range ends at 80, which puts the last line at the bottom.
void LiveTableView::UpdateScrollBars() {
    const int lines = static_cast<int>(line_starts_.size());
    const int visible = std::max(1, viewport()->height() / LineHeight());
    verticalScrollBar()->setRange(0, std::max(0, lines - visible));
    verticalScrollBar()->setPageStep(visible);
    horizontalScrollBar()->setRange(0, std::max(0, widest_line_ - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void LiveTableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

int LiveTableView::FirstVisibleLine() const {
    return verticalScrollBar()->value();
}

void LiveTableView::ScrollToLine(int line) {
    verticalScrollBar()->setValue(line);
}

void LiveTableView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QFontMetrics fm(font());
    const int height = LineHeight();
    const std::u16string& text = document_.Text();
    const int first = verticalScrollBar()->value();
    // The division drops a line cut off at the bottom edge; the extra two cover it.
    const int count = viewport()->height() / height + 2;
    const int sel_start = SelectionStart();
    const int sel_end = sel_start + SelectionLength();
    const qreal x0 = kMargin - horizontalScrollBar()->value();
    for (int line = first; line < std::min<int>(first + count, static_cast<int>(line_starts_.size()));
         ++line) {
        const int begin = line_starts_[line];
        const int end = begin + static_cast<int>(LineText(line).size());
        const int y = (line - first) * height;
        qreal x = x0;
        int pos = begin;
        while (pos < end) {
            // A stretch of one text colour, one background and one selection state, drawn from
            // where the characters before it end.
            const uint32_t color = document_.ColorAt(pos);
            const uint32_t back = document_.BackAt(pos);
            const bool selected = pos >= sel_start && pos < sel_end;
            const qreal left = x;
            x += Advance(pos);
            int stop = pos + 1;
            while (stop < end && document_.ColorAt(stop) == color && document_.BackAt(stop) == back &&
                   (stop >= sel_start && stop < sel_end) == selected) {
                x += Advance(stop);
                ++stop;
            }
            // The cells as the editor fills them: from the pixel where they begin to the one
            // where they end.
            const QRect cells = QRectF(left, y, x - left, height).toAlignedRect();
            if (selected) {
                p.fillRect(cells, palette().highlight());
                p.setPen(palette().highlightedText().color());
            } else {
                if (back != platform::kAutoColor) {
                    p.fillRect(cells, platform::qt::FromColorValue(back));
                }
                p.setPen(color == platform::kAutoColor ? QColor(Qt::black)
                                                       : platform::qt::FromColorValue(color));
            }
            p.drawText(QPointF(left, y + fm.ascent()), Piece(text, pos, stop - pos));
            pos = stop;
        }
    }
}

int LiveTableView::PositionAt(const QPoint& point) const {
    // Points outside the viewport, as a drag can give, are cut to the document's first and last
    // line.
    const int line = std::clamp(point.y() / LineHeight() + verticalScrollBar()->value(), 0,
                                static_cast<int>(line_starts_.size()) - 1);
    const int begin = line_starts_[line];
    const std::u16string_view text = LineText(line);
    const qreal target = point.x() - kMargin + horizontalScrollBar()->value();
    qreal x = 0;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const qreal w = Advance(begin + i);
        // The nearer edge wins: with advances of 8, target 3 gives character 0 and target 5 gives
        // character 1.
        if (w > 0 && x + w / 2 > target) {  // never between the halves of a pair
            return begin + i;
        }
        x += w;
    }
    return begin + static_cast<int>(text.size());
}

void LiveTableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Both ends meet here, which drops the old selection; a drag then moves caret_ alone, to
        // either side of anchor_.
        anchor_ = caret_ = PositionAt(event->position().toPoint());
        viewport()->update();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void LiveTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {  // the end of a selection by the left button is taken
        QAbstractScrollArea::mouseReleaseEvent(event);
    }
}

void LiveTableView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        caret_ = PositionAt(event->position().toPoint());
        viewport()->update();
    }
}

void LiveTableView::Select(int start, int length) {
    const int total = document_.Length();
    anchor_ = std::clamp(start, 0, total);
    // The end is reckoned from the uncut start: start -5 with length 8 selects 0 to 3.
    caret_ = std::clamp(start + std::max(0, length), 0, total);
    viewport()->update();
}

QString LiveTableView::SelectedText() const {
    return Piece(document_.Text(), SelectionStart(), SelectionLength());
}

void LiveTableView::keyPressEvent(QKeyEvent* event) {
    // Without a selection the copy key falls through to the base class and the clipboard keeps its
    // content.
    if (event->matches(QKeySequence::Copy) && SelectionLength() > 0) {
        QApplication::clipboard()->setText(SelectedText());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace app
