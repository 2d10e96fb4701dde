/*
 * Checks how frames become cells in two row buffers, and how those cells become the bytes of a csv
 * file. The first test calls the buffer object directly and reads the cells back; the others put
 * frames in through the fixture's Connection, after Start, and compare the finished files. Both
 * buffers share one row counter, and a separate field chooses which buffer takes the next frame,
 * so a test that switches buffers must mind both. A file is read only after End or Wait, because
 * another thread writes it.
 */
#include <gtest/gtest.h>

#include "log_fixture.h"

using namespace logtest;

namespace {

// Eight different bytes, so that a shifted or repeated byte shows; 0x0A also shows that a byte
// keeps its leading zero.
const std::array<uint8_t, 8> kData = {0x0A, 0x1B, 0xFF, 0x44, 0x55, 0x66, 0x77, 0x88};

// Reads a whole row, one accessor call for each column. As in the code under test, only 1 means
// buffer 1; another number reads buffer 2.
std::vector<std::string> RowCells(const logging::Excel_OutputDB& db, int buffer, int16_t row) {
    std::vector<std::string> cells;
    for (int16_t j = 0; j < logging::Excel_OutputDB::kColumns; ++j) {
        cells.push_back(buffer == 1 ? db.Time_ID_DLC_Data1(row, j) : db.Time_ID_DLC_Data2(row, j));
    }
    return cells;
}

using Cells = std::vector<std::string>;

}  // namespace

// A row is time, mark, ID and length, then eight data bytes: 4 + 8 = 12 cells.
TEST(WorkbookRows, FramesBecomeTwelveCellsInTheActiveBuffer) {
    logging::Excel_OutputDB db;
    db.Param_ALL_Clear();
    EXPECT_EQ(db.Excel_DB_ArayyCounter, 0);
    EXPECT_EQ(db.Excel_DB_ArayyCounter_MAX, 20000);
    EXPECT_EQ(db.Excel_DB_ArayyCh, 1);

    // Excel_DataInput29 pads the ID to eight digits, Excel_DataInput to three, so 0xF becomes 00F.
    // A length of 3 fills three byte cells; the other five stay empty although kData has eight
    // bytes.
    db.Excel_DataInput29(1512.75, 0x18FEF100, 3, kData, 1);
    db.Excel_DataInput(1512.75, 0x7DF, 3, kData, 0);
    db.Excel_DataInput(0, 0xF, 0, kData, 2);     // no data byte; flag 2 is no mark
    db.Excel_DataInput(7, 0x100, 12, kData, 0);  // a length above 8 is kept, with 8 bytes
    EXPECT_EQ(db.Excel_DB_ArayyCounter, 4);
    EXPECT_EQ(RowCells(db, 1, 0),
              (Cells{"1512.75", "*", "18FEF100", "3", "0A", "1B", "FF", "", "", "", "", ""}));
    EXPECT_EQ(RowCells(db, 1, 1), (Cells{"1512.75", "", "7DF", "3", "0A", "1B", "FF", "", "", "", "", ""}));
    EXPECT_EQ(RowCells(db, 1, 2), (Cells{"0", "", "00F", "0", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(RowCells(db, 1, 3),
              (Cells{"7", "", "100", "12", "0A", "1B", "FF", "44", "55", "66", "77", "88"}));

    // Any value but 1 chooses buffer 2; buffer 1 is not touched.
    db.Excel_DB_ArayyCh = 3;
    // The counter stands at 4 after the frames above; without this reset the next frame would not
    // land in row 0 of buffer 2.
    db.Excel_DB_ArayyCounter = 0;
    db.Excel_DataInput29(20001, 0x0FFFFFFF, 1, kData, 0);
    EXPECT_EQ(RowCells(db, 2, 0), (Cells{"20001", "", "0FFFFFFF", "1", "0A", "", "", "", "", "", "", ""}));
    EXPECT_EQ(RowCells(db, 1, 0)[2], "18FEF100");

    // A counter outside the buffer stores nothing.
    db.Excel_DB_ArayyCounter = 20001;
    // Rows run from 0 to 20000, so 20001 is the first index past the end. Reading a cell there
    // gives an empty string.
    db.Excel_DataInput(1, 1, 1, kData, 0);
    db.Excel_DB_ArayyCounter = -1;
    db.Excel_DataInput(1, 1, 1, kData, 0);
    EXPECT_EQ(db.Excel_DB_ArayyCounter, -1);
    EXPECT_EQ(db.Time_ID_DLC_Data1(20001, 0), "");

    db.hardware_information = "kept";
    db.str_bitrate = "500k bps";
    db.Param_ALL_Clear();
    EXPECT_EQ(db.str_bitrate, "");
    EXPECT_EQ(db.hardware_information, "kept");
    // Cells(12) is twelve empty strings: clearing wipes the rows of both buffers, whichever one is
    // chosen.
    EXPECT_EQ(RowCells(db, 1, 0), Cells(12));
    EXPECT_EQ(RowCells(db, 2, 0), Cells(12));
}

// The two examples of a csv log, byte for byte: CR LF line ends, code page 932. Both begin with the
// title, the time and bit rate of the first file, and the adapter.
const std::string kHead =
    "TITLE,,,MAKER,,,,PAGE\r\n"
    "\r\n"
    "2024/05/16 13:59:10,,,bit rate\x81\x46,500k bps\r\n"
    "ADAPTER\r\n"
    "\r\n";

// The time is right-aligned in ten characters: 1500 gets six blanks, 1512.75 gets three. The
// second frame's array is filled up with zero bytes, which its length of 2 keeps out of the line.
TEST(CsvLines, StandardTableFileByteForByte) {
    const fs::path dir = FreshFolder("csv-standard");
    Connection c(dir);
    c.Start();
    const std::array<uint8_t, 8> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    c.Frame(1500, 0x123, 8, bytes);
    c.Frame(1512.75, 0x7DF, 2, {0x0A, 0xFF});
    c.End();

    EXPECT_EQ(ReadAll(dir / "QL24051613-001.csv"),
              kHead +
                  "COMMENT\r\n"
                  "\r\n"
                  "  \x8E\x9E\x8A\xD4[ms] , ID  ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8\r\n"
                  "      1500 , 123 , 8 ,  01,02,03,04,05,06,07,08\r\n"
                  "   1512.75 , 7DF , 2 ,  0A,FF\r\n");
}

// In this layout an unmarked frame also gets an eight-digit ID, so 0x7DF becomes 000007DF, and a
// blank stands in its mark column.
TEST(CsvLines, ExtendedTableFileByteForByte) {
    const fs::path dir = FreshFolder("csv-extended");
    Connection c(dir);
    c.device.t_msgID_type = 128;
    c.device.t_LogComment = "";  // three empty lines in a row
    c.extended = true;
    c.Start();
    c.Frame(1500, 0x18FEF100, 8, {1, 2, 3, 4, 5, 6, 7, 8}, 1);
    c.Frame(1512.75, 0x7DF, 2, {0x0A, 0xFF}, 0);
    c.Frame(20001, 0xFFFFFFF, 0, {}, 1);
    c.End();

    EXPECT_EQ(ReadAll(dir / "QL24051613-001.csv"),
              kHead +
                  "\r\n"
                  "\r\n"
                  "  \x8E\x9E\x8A\xD4[ms] , E ,    ID    ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8\r\n"
                  "      1500 , * , 18FEF100 , 8 ,  01,02,03,04,05,06,07,08\r\n"
                  "   1512.75 ,   , 000007DF , 2 ,  0A,FF\r\n"
                  "     20001 , * , 0FFFFFFF , 0\r\n");
}

// Ten characters is a least width and nothing is cut: 123456.0625 takes eleven and pushes the rest
// of its line one place right. Its fraction is 1/16, which a double holds exactly, so the expected
// text needs no rounding.
TEST(CsvLines, EdgesOfTheLine) {
    const fs::path dir = FreshFolder("csv-edges");
    Connection c(dir);
    c.Start();
    c.Frame(0, 0xF, 0, kData);              // nine blanks and 0; the line ends after the length
    c.Frame(1000000000, 0xFF, 12, kData);   // ten characters: no blank; 12 then the 8 bytes
    c.Frame(123456.0625, 0x7FF, 1, kData);  // ten characters with the fraction
    c.Frame(-2, 0x100, -1, kData);          // a negative length writes no byte
    c.End();
    const std::string file = ReadAll(dir / "QL24051613-001.csv");
    // The column heading ends in D8 and a line end, four characters in all; what follows is the
    // frame lines alone.
    const std::string lines = file.substr(file.find("D8\r\n") + 4);
    EXPECT_EQ(lines,
              "         0 , 00F , 0\r\n"
              "1000000000 , 0FF , 12 ,  0A,1B,FF,44,55,66,77,88\r\n"
              "123456.0625 , 7FF , 1 ,  0A\r\n"
              "        -2 , 100 , -1\r\n");
}

// Frame 1 goes to buffer 2 and frame 2 to buffer 1, yet the one counter reaches 2. Emptying buffer
// 1 does not turn it back, so the buffer's file has its headings and no frame line.
TEST(CsvLines, InitializeEmptiesBuffersAndKeepsCountAndBufferChoice) {
    const fs::path dir = FreshFolder("csv-initialize");
    Connection c(dir);
    c.Start();
    c.db.Excel_DB_ArayyCh = 2;
    c.Frame(1, 0x10, 1, kData);
    c.db.Excel_DB_ArayyCh = 1;
    c.Frame(2, 0x20, 1, kData);
    c.db.csv_DB_Initialize(3, c.device);  // changes nothing
    c.db.csv_DB_Initialize(1, c.device);  // empties buffer 1 only
    EXPECT_EQ(c.db.Excel_DB_ArayyCounter, 2);
    EXPECT_EQ(c.db.Excel_DB_ArayyCh, 1);
    // The order of these calls decides the names: buffer 2 becomes file 001 and buffer 1 becomes
    // 002.
    c.Output(2);
    c.Output(1);
    c.Wait();
    const std::string with_line = ReadAll(dir / "QL24051613-001.csv");
    const std::string without = ReadAll(dir / "QL24051613-002.csv");
    EXPECT_TRUE(with_line.ends_with("D8\r\n         1 , 010 , 1 ,  0A\r\n")) << with_line;
    EXPECT_TRUE(without.ends_with("D8\r\n")) << without;
}
