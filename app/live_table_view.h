// The table view's live face while a connection runs: it paints only the visible lines straight
// from the rich-text document that each view tick hands over, so a full table of 2047 coloured rows
// costs nothing but the rows on screen. The scroll position stays from tick to tick, and the
// selection stays on its rows when a tick lists new rows above it; there is no undo history.
// Ctrl+C copies the selection as plain text.
#pragma once

#include <QAbstractScrollArea>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rich_text.h"

namespace app {

class LiveTableView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit LiveTableView(QWidget* parent = nullptr);

    // Takes the finished table of a tick.
    void SetDocument(platform::RichText document);
    const platform::RichText& Document() const { return document_; }

    // The line at the top of the view, and scrolling a line to the top.
    int FirstVisibleLine() const;
    void ScrollToLine(int line);

    int SelectionStart() const { return std::min(anchor_, caret_); }
    int SelectionLength() const { return std::abs(caret_ - anchor_); }
    void Select(int start, int length);
    QString SelectedText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Where a position lies: at an offset into a line whose text was length characters long, the
    // occurrence-th (from 0) of the lines with its head (the row's identifier).
    struct RowPlace {
        std::u16string head;
        int offset = 0;
        int length = 0;
        int occurrence = 0;
    };
    RowPlace PlaceOf(int position) const;
    // The same place in the present document, or fallback when no line has that head any more.
    int PositionOf(const RowPlace& place, int fallback) const;
    // A line without its line end.
    std::u16string_view LineText(int line) const;

    void IndexLines();
    void UpdateScrollBars();
    int PositionAt(const QPoint& point) const;
    int LineHeight() const;
    // The advance of the character at pos of the document, and the width of [begin, end), in
    // fractional pixels as the editor lays them out: a character stands where the advances of those
    // before it on its line end, whatever their colours. A pair of surrogates advances at its first
    // half.
    qreal Advance(int pos) const;
    qreal Width(int begin, int end) const;

    platform::RichText document_;
    std::vector<int> line_starts_;  // position of the first character of each line
    int widest_line_ = 0;           // in pixels
    qreal ascii_advance_ = 0;
    mutable std::unordered_map<char32_t, qreal> advances_;
    int anchor_ = 0;
    int caret_ = 0;
};

}  // namespace app
