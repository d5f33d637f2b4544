// Writes assets/data/checklist_data.xlsx, the checklist copy that ships with
// the application (demo schedule of two sites).
//   clang++-19 -std=c++20 tools/assets/make_checklist_data.cpp -lxlsxwriter -o /tmp/mkcl && /tmp/mkcl assets/data/checklist_data.xlsx
#include <cstdio>
#include <string>
#include <xlsxwriter.h>

// Builds a one-sheet workbook in memory and writes it to the path in the first argument, or to
// checklist_data.xlsx in the current directory. Row 0 takes the headers, then three nested loops
// cross four positions with three weekdays and three time slots, giving 4 x 3 x 3 = 36 task rows
// below it. Nothing reaches the disk until the workbook is closed, so the exit code comes from
// that last call.
int main(int argc, char **argv)
{
    const char *out = argc > 1 ? argv[1] : "checklist_data.xlsx";
    lxw_workbook *wb = workbook_new(out);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Checklist");
    lxw_format *dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "dd/mm/yyyy");

    // The order here fixes the column numbers 0 to 9 that the row loop writes by hand, so a moved
    // header needs its write moved too.
    const char *headers[] = {"DUAN", "VITRI", "WEEKDAY", "START", "END", "TASK", "TUAN", "THANG", "NGAYBC", "TASKID"};
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headers[c], nullptr);

    struct Slot { const char *start, *end, *task; };
    struct Position { const char *project, *position; Slot slots[3]; };
    const Position positions[] = {
        {"Tòa nhà VX Tower", "Sảnh chính",
         {{"06:30", "07:30", "Lau sàn sảnh và thảm chùi chân"},
          {"09:00", "09:30", "Lau kính cửa ra vào"},
          {"14:00", "14:30", "Đổ rác và thay túi thùng rác"}}},
        {"Tòa nhà VX Tower", "Nhà vệ sinh tầng 1",
         {{"07:00", "07:45", "Cọ rửa bồn cầu, bồn tiểu"},
          {"11:00", "11:20", "Bổ sung giấy vệ sinh, xà phòng"},
          {"15:30", "16:00", "Lau sàn và khử mùi"}}},
        {"Bệnh viện Đa khoa An Bình", "Hành lang khoa Nội",
         {{"05:30", "06:30", "Lau sàn bằng dung dịch khử khuẩn"},
          {"10:00", "10:30", "Lau tay vịn, tay nắm cửa"},
          {"16:30", "17:00", "Thu gom rác thải sinh hoạt"}}},
        {"Bệnh viện Đa khoa An Bình", "Phòng chờ tầng 2",
         {{"06:00", "06:40", "Lau ghế chờ và quầy tiếp đón"},
          {"12:30", "13:00", "Hút bụi và lau sàn"},
          {"17:00", "17:30", "Kiểm tra, bổ sung dung dịch rửa tay"}}},
    };
    const char *weekdays[] = {"Thứ 2", "Thứ 4", "Thứ 6"};
    // Row 0 holds the headers. row and id run on across all positions, so the IDs go from CL-0001
    // to CL-0036 without repeating.
    lxw_row_t row = 1;
    int id = 1;
    for (const Position &p : positions) {
        for (int w = 0; w < 3; ++w) {
            for (const Slot &s : p.slots) {
                char taskId[16];
                std::snprintf(taskId, sizeof taskId, "CL-%04d", id++);
                worksheet_write_string(ws, row, 0, p.project, nullptr);
                worksheet_write_string(ws, row, 1, p.position, nullptr);
                worksheet_write_string(ws, row, 2, weekdays[w], nullptr);
                worksheet_write_string(ws, row, 3, s.start, nullptr);
                worksheet_write_string(ws, row, 4, s.end, nullptr);
                worksheet_write_string(ws, row, 5, s.task, nullptr);
                worksheet_write_string(ws, row, 6, "Hàng tuần", nullptr);
                worksheet_write_string(ws, row, 7, "Tháng 1/2024", nullptr);
                // w of 0, 1 and 2 gives 2, 4 and 6 January 2024. The cell holds a real date
                // number, which dateFmt makes readable; the hour stays in the value but is not
                // displayed.
                lxw_datetime day = {2024, 1, 2 + w * 2, 8, 0, 0}; // report time 08:00
                worksheet_write_datetime(ws, row, 8, &day, dateFmt);
                worksheet_write_string(ws, row, 9, taskId, nullptr);
                ++row;
            }
        }
    }
    // Closing assembles the file and frees the workbook with its sheet and format, so none of
    // these pointers may be used afterwards. An unwritable path shows up here as exit code 1.
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
