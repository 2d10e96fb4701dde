// Closing's rules: when it is refused and what it stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/closing.h"
#include "app/connect.h"
#include "platform/text_codec.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using namespace app;

TEST(Closing, RefusedWhileConnectedAndStoresOnlyAfterACompletedStartup) {
    MainFields f;
    f.device.Param_ALL_Clear();
    // Any one of the three conditions is enough to refuse: either argument, or RxFlag at 1 with
    // both arguments false.
    EXPECT_TRUE(ClosingRefused(f, false, true));
    EXPECT_TRUE(ClosingRefused(f, true, false));
    f.RxFlag = 1;
    EXPECT_TRUE(ClosingRefused(f, false, false));
    f.RxFlag = 0;
    EXPECT_FALSE(ClosingRefused(f, false, false));

    const fs::path dir = testing_support::FreshFolder("closing");
    platform::RichText view;
    view.SetText(u"table\r\n");
    EXPECT_EQ(StoreAtClosing(f, " new ", view, dir), std::nullopt);  // start-up not completed: nothing stored
    EXPECT_FALSE(fs::exists(dir / "lglist.dat"));
    // The comment typed by the user is not taken over either; the field keeps the text it had
    // after the clear.
    EXPECT_EQ(f.device.t_LogComment, "ＣＡＮ受信ログ");

    f.ApplicationOpenFlag = 1;
    EXPECT_EQ(StoreAtClosing(f, " new ", view, dir), std::nullopt);  // terms not accepted: the table only
    EXPECT_TRUE(fs::exists(dir / "lglist.dat"));
    EXPECT_FALSE(fs::exists(dir / "config.dat"));
    // The comment is trimmed and kept in the settings object even though config.dat is not written
    // without the accepted terms.
    EXPECT_EQ(f.device.t_LogComment, "new");
    f.device.t_TERMS_OF_USE = 1;
    EXPECT_EQ(StoreAtClosing(f, std::string(60, 'c'), view, dir), std::nullopt);
    EXPECT_TRUE(fs::exists(dir / "config.dat"));
    // Sixty characters are cut to 50 before the settings are stored.
    EXPECT_EQ(f.device.t_LogComment, std::string(50, 'c'));
}

TEST(Closing, AStoreThatFailsIsSaidInOneMessageNamingEachFileAndWhy) {
    MainFields f;
    f.device.Param_ALL_Clear();
    f.ApplicationOpenFlag = 1;
    f.device.t_TERMS_OF_USE = 1;
    platform::RichText view;
    view.SetText(u"table\r\n");
    // The parent folder is fresh and "program" is never created inside it, so both writes fail for
    // the same reason, a missing folder.
    const fs::path gone = testing_support::FreshFolder("closing-gone") / "program";
    const std::optional<platform::MessageRequest> m = StoreAtClosing(f, "new", view, gone);
    ASSERT_TRUE(m.has_value());
    // Both failures share one message: the table first, then the settings and comment, separated
    // by CR LF. A failed table therefore must not stop the attempt to store the settings.
    EXPECT_EQ(m->text, "表示中の表を " + (gone / "lglist.dat").string() +
                           " に保存できませんでした（フォルダが見つかりません）。\r\n設定とコメントを " +
                           (gone / "config.dat").string() +
                           " に保存できませんでした（フォルダが見つかりません）。");
    EXPECT_EQ(m->caption, "Tesmaro Ver1.23");
    EXPECT_EQ(m->icon, platform::MsgIcon::Critical);
    EXPECT_EQ(m->buttons, platform::MsgButtons::Ok);

    // Without the terms accepted only the table is stored, so only the table can fail.
    f.device.t_TERMS_OF_USE = 0;
    const std::optional<platform::MessageRequest> table_only = StoreAtClosing(f, "new", view, gone);
    ASSERT_TRUE(table_only.has_value());
    EXPECT_EQ(table_only->text.find("config.dat"), std::string::npos) << table_only->text;
}

TEST(Closing, ASavedTableThatStartUpCouldNotLoadIsLeftAsItIs) {
    MainFields f;
    f.device.Param_ALL_Clear();
    f.ApplicationOpenFlag = 1;
    f.device.t_TERMS_OF_USE = 1;
    // Protects lglist.dat alone. The terms are accepted and the start-up completed, so without
    // this flag the view's text would replace the saved table; config.dat is still written.
    f.keep_saved_table = true;
    const fs::path dir = testing_support::FreshFolder("closing-keep-table");
    std::ofstream(dir / "lglist.dat") << "the table of a larger run";
    platform::RichText view;
    view.SetText(u"what the view holds\r\n");
    EXPECT_EQ(StoreAtClosing(f, "new", view, dir), std::nullopt);
    EXPECT_EQ(testing_support::ReadAll(dir / "lglist.dat"), "the table of a larger run");
    EXPECT_TRUE(fs::exists(dir / "config.dat"));
}

TEST(Closing, FramesNoLogFileHeldAreSaidWithWhatBecameOfThem) {
    using Rescue = logging::Excel_OutputDB::Rescue;
    const fs::path desktop = "/home/user/Desktop";
    const std::string saved = "保存できなかった受信データ 40002 件を /home/user/Desktop に保存しました。";
    const std::string left =
        "保存できなかった受信データ 7 件を /home/user/Desktop "
        "に保存できませんでした（フォルダが見つかりません）。";
    const std::string dropped =
        "保存待ちのデータが多すぎたため、受信データ 506664 件は保存できずに破棄しました。";
    // A rescue holds, in order, the frames saved, the frames that could not be saved and the
    // reason. Frames dropped earlier are counted separately. The parts that apply are joined in
    // the order saved, left, dropped, with CR LF between them. Saved frames alone give an
    // exclamation mark; as soon as any frame is lost the icon is critical.
    const struct {
        Rescue rescue;
        int64_t dropped;
        std::string text;  // empty: no message
        platform::MsgIcon icon;
    } cases[] = {
        {{}, 0, "", platform::MsgIcon::None},
        {{40002, 0, ""}, 0, saved, platform::MsgIcon::Exclamation},
        {{0, 7, "フォルダが見つかりません"}, 0, left, platform::MsgIcon::Critical},
        {{40002, 7, "フォルダが見つかりません"},
         506664,
         saved + "\r\n" + left + "\r\n" + dropped,
         platform::MsgIcon::Critical},
        {{}, 506664, dropped, platform::MsgIcon::Critical},
    };
    for (const auto& c : cases) {
        const auto m = UnwrittenFramesMessage(c.rescue, c.dropped, desktop, "TITLE");
        if (c.text.empty()) {
            EXPECT_EQ(m, std::nullopt);
            // Without a message there is nothing to dereference below.
            continue;
        }
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->icon, c.icon) << c.text;
        EXPECT_EQ(m->caption, "TITLE");
    }
}

TEST(Closing, TrimmedCommentCountsCharactersNotBytes) {
    EXPECT_EQ(TrimmedComment("  abc  "), "abc");
    EXPECT_EQ(TrimmedComment("    "), "");
    std::string wide;
    // Each of these characters takes three bytes in UTF-8, so a cut at 50 bytes would fall inside
    // the 17th one. In UTF-16 each is a single unit, which makes the size checked below the number
    // of characters.
    for (int i = 0; i < 60; ++i) {
        wide += "受";
    }
    EXPECT_EQ(platform::Utf8ToUtf16(TrimmedComment(wide)).size(), 50u);
}
