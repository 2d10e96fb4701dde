#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/file_io.h"
#include "platform/rtf.h"
#include "platform/text_codec.h"
#include "settings/loglist_file.h"
#include "tests/support/files.h"
#include "tests/support/large_table.h"

namespace fs = std::filesystem;
using namespace settings;
using platform::RichText;
using testing_support::FreshFolder;

namespace {

RichText ColouredTable() {
    RichText doc;
    doc.SetText(u"ID  DLC D1 D2\r\n7DF 2   0A 1B\r\n除外 ～ ＣＡＮ受信ログ\r\n");
    doc.Select(19, 2);
    // One selection gets a text colour alone and the next both colours, so the file must carry the
    // two kinds separately.
    doc.SetSelColor(0x0000FF);
    doc.Select(22, 2);
    doc.SetSelBackColor(0xFFB3F3);
    doc.SetSelColor(0x808080);
    doc.Select(0, 0);
    return doc;
}

std::string RunUnrtf(const fs::path& file) {
    const std::string cmd = std::string(UNRTF_EXECUTABLE) + " --text '" + file.string() + "' 2>/dev/null";
    return testing_support::CommandOutput(cmd);
}

// unrtf folds runs of blanks into one.
std::string FoldBlanks(std::string text) {
    std::string out;
    for (char c : text) {
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) {
            out += c;
        }
    }
    return out;
}

}  // namespace

TEST(LogList, SavedTableComesBackWithTextAndColoursAndAnotherReaderReadsIt) {
    const fs::path dir = FreshFolder("lglist");
    const RichText doc = ColouredTable();
    LogList_Save(doc, dir);
    ASSERT_TRUE(fs::exists(dir / kLogListFileName));

    RichText back;
    back.SetText(u"old content");
    EXPECT_EQ(LogList_Load(back, dir), LogListLoad::Loaded);
    EXPECT_EQ(back.Text(), doc.Text());
    EXPECT_EQ(back.Runs(), doc.Runs());

    const std::string text = FoldBlanks(RunUnrtf(dir / kLogListFileName));
    EXPECT_NE(text.find("ID DLC D1 D2\n7DF 2 0A 1B\n"), std::string::npos) << text;
}

TEST(LogList, MissingOrForeignFileKeepsTheView) {
    const fs::path dir = FreshFolder("lglist-bad");
    RichText view;
    view.SetText(u"kept");
    EXPECT_EQ(LogList_Load(view, dir), LogListLoad::PassedOver);
    EXPECT_EQ(view.Text(), u"kept");
    platform::WriteFileAtomically(dir / kLogListFileName, "this is not rich text");
    EXPECT_EQ(LogList_Load(view, dir), LogListLoad::PassedOver);
    EXPECT_EQ(view.Text(), u"kept");
    EXPECT_EQ(LogList_Save(view, dir / "gone").error, ENOENT);  // a missing folder writes nothing
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST(LogList, ATableLargerThanTheClipboardsBoundComesBackWhole) {
    const fs::path dir = FreshFolder("lglist-large");
    const RichText doc = testing_support::LargeTable();
    ASSERT_TRUE(LogList_Save(doc, dir));
    EXPECT_GT(fs::file_size(dir / kLogListFileName), platform::kRtfMaxInputBytes);
    RichText back;
    EXPECT_EQ(LogList_Load(back, dir), LogListLoad::Loaded);
    EXPECT_TRUE(back == doc);
}

TEST(LogList, AFileAboveWhatTheViewCanHoldIsSaidAndLeftAsItIs) {
    const fs::path dir = FreshFolder("lglist-too-large");
    const fs::path file = dir / kLogListFileName;
    std::ofstream(file) << "{\\rtf1 kept}";
    fs::resize_file(file, kLogListMaxBytes + 1);  // sparse: it takes no room
    RichText view;
    view.SetText(u"kept");
    EXPECT_EQ(LogList_Load(view, dir), LogListLoad::TooLarge);
    EXPECT_EQ(view.Text(), u"kept");
    EXPECT_EQ(fs::file_size(file), kLogListMaxBytes + 1);
}
