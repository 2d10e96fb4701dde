// The main window's side of a connection: the hidden connection windows, created on first use with
// their view timers; the routines Connect runs in them and what those use of the window; the view
// ticks that hand the table to the live face; and the switch between the view's faces.
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "app/form1.h"
#include "view/extended_table.h"
#include "view/standard_table.h"

namespace app {

void Form1::BuildRoutines() {
    for (size_t w = 0; w < routines.size(); ++w) {
        const auto kind = static_cast<adapters::WindowKind>(w);
        // Each routine runs the window's connection and hands on what it left to say.
        const auto routine = [this, kind](auto open) {
            return [this, kind, open](MainFields& fields) {
                adapters::MainWindowPort port = Port();
                adapters::ConnectionWindow& window = Window(kind);
                const int32_t status = open(window, port);
                fields.connection_notice = window.Notice;
                return status;
            };
        };
        routines[w][0] = routine([this](adapters::ConnectionWindow& window, adapters::MainWindowPort& port) {
            window.Open_CANUSB(port, CAN_u, CAN_d, drivers_.canusb);
            return 0;
        });
        routines[w][1] = routine([this](adapters::ConnectionWindow& window, adapters::MainWindowPort& port) {
            return window.Open_InterfaceCAN(port, IfCan_u, IfCan_d, drivers_.ifcan);
        });
        routines[w][2] = routine([this](adapters::ConnectionWindow& window, adapters::MainWindowPort& port) {
            window.Open_KvaserCAN(port, kvCan_u, kvCan_d, drivers_.canlib);
            return 0;
        });
    }
}

adapters::ConnectionWindow& Form1::Window(adapters::WindowKind kind) {
    const auto w = static_cast<size_t>(kind);
    if (!windows_[w]) {
        view_timers_[w] = std::make_unique<platform::qt::QtViewTimer>([this, kind] { ViewTick(kind); });
        windows_[w] = std::make_unique<HiddenWindow>(kind, *view_timers_[w]);
    }
    return windows_[w]->window;
}

bool Form1::FormBGViewTimerRuns() const {
    const auto& formbg = windows_[static_cast<size_t>(adapters::WindowKind::FormBG)];
    return formbg != nullptr && formbg->window.TimerBackView.Enabled();
}

adapters::MainWindowPort Form1::Port() {
    return adapters::MainWindowPort{
        RxFlag,         device,         objExcel.get(), *status_box_, *protocol_box_,  *device_info_box_,
        *selector_box_, *active_boxes_, pump_,          zentrik_,     log_environment_};
}

void Form1::ViewTick(adapters::WindowKind kind) {
    adapters::ConnectionWindow& w = Window(kind);
    view::WindowViewStates& views = windows_[static_cast<size_t>(kind)]->views;
    // The inputs of either table's tick: the window's form, receive state and view state, and what
    // both take of the main window.
    const auto inputs = [&]<typename Form, typename ReadDB, typename ViewDB>(Form form, ReadDB& rx,
                                                                             ViewDB& view_db) {
        return view::TickInputs<Form, ReadDB, ViewDB>{
            .form = form,
            .Rx_CANDATA = rx,
            .View_CAN = view_db,
            .device = device,
            .zentrik = zentrik_,
            .Rx_Vender = w.Rx_Vender(),
            .RxFlag = RxFlag,
            .TimerBackView = w.TimerBackView,
            .pump = pump_,
            .RTB_MainView_Back = w.RTB_MainView_Back,
            .hand_over = [this](const platform::RichText& table) { ShowTable(table); },
        };
    };
    try {
        if (w.Extended()) {
            view::TimerBackView_Timer29(inputs(kind == adapters::WindowKind::FormBG_29
                                                   ? view::ExtendedForm::FormBG_29
                                                   : view::ExtendedForm::FormBG2_29,
                                               w.Rx_CANDATA29(), views.View_CAN29));
            return;
        }
        auto standard = inputs(
            kind == adapters::WindowKind::FormBG ? view::StandardForm::FormBG : view::StandardForm::FormBG2,
            w.Rx_CANDATA(), views.View_CAN);
        standard.refresh = [this] { RTB_MainView_Live->viewport()->repaint(); };
        view::TimerBackView_Timer(standard);
    } catch (const std::exception& e) {
        // The tick has re-armed its timer while connected; the table of this tick is lost.
        status_box_->SetText(std::string("表示エラー: ") + e.what());
    }
}

void Form1::ShowTable(const platform::RichText& table) {
    RTB_MainView_Live->SetDocument(table);
}

namespace {

// Where a face of the view is scrolled: the line at its top (both faces' scroll bars count lines),
// or its end (which the faces' pages of different heights reach at different lines), and how far it
// is scrolled to the right, in pixels.
struct ViewPlace {
    bool at_end = false;
    int line = 0;
    int x = 0;
};

ViewPlace PlaceOf(const QAbstractScrollArea& face) {
    const QScrollBar& lines = *face.verticalScrollBar();
    return {lines.maximum() > 0 && lines.value() == lines.maximum(), lines.value(),
            face.horizontalScrollBar()->value()};
}

void ScrollTo(QAbstractScrollArea& face, const ViewPlace& place) {
    QScrollBar& lines = *face.verticalScrollBar();
    lines.setValue(place.at_end ? lines.maximum() : place.line);
    face.horizontalScrollBar()->setValue(place.x);
}

}  // namespace

void Form1::SwitchViewFace(bool live) {
    if (live == RTB_MainView_Live->isVisible()) {
        return;
    }
    QTextDocument& doc = *RTB_MainView->document();
    if (live) {
        // The live face takes the editor's table, selection and place.
        const ViewPlace place = PlaceOf(*RTB_MainView);
        const QTextCursor cursor = RTB_MainView->textCursor();
        // Each paragraph break before a position is a CR LF in the table.
        const auto table_position = [&doc](int pos) { return pos + doc.findBlock(pos).blockNumber(); };
        RTB_MainView_Live->SetDocument(platform::qt::FromQTextDocument(doc));
        RTB_MainView_Live->Select(
            table_position(cursor.selectionStart()),
            table_position(cursor.selectionEnd()) - table_position(cursor.selectionStart()));
        RTB_MainView_Live->show();
        RTB_MainView->hide();
        ScrollTo(*RTB_MainView_Live, place);
        return;
    }
    // Back to the editor: it receives the last table once, without an undo step, with the selection
    // and at the same place. The place comes last: setting the selection scrolls to it.
    const ViewPlace place = PlaceOf(*RTB_MainView_Live);
    const int sel_start = RTB_MainView_Live->SelectionStart();
    const int sel_length = RTB_MainView_Live->SelectionLength();
    platform::qt::FillQTextDocument(RTB_MainView_Live->Document(), doc);
    RTB_MainView->show();
    RTB_MainView_Live->hide();
    const std::u16string& text = RTB_MainView_Live->Document().Text();
    const auto editor_position = [&](int pos) {
        return std::min(platform::qt::QTextPosition(text, pos), doc.characterCount() - 1);
    };
    QTextCursor cursor(&doc);
    cursor.setPosition(editor_position(sel_start));
    cursor.setPosition(editor_position(sel_start + sel_length), QTextCursor::KeepAnchor);
    RTB_MainView->setTextCursor(cursor);
    ScrollTo(*RTB_MainView, place);
}

}  // namespace app
