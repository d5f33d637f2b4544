/* Writes the small demo spreadsheets the program ships as fallback copies
 * (assets/data/) and the demo backend serves from its bucket folder
 * (tools/demo_backend/data/). Made up demo content, no real people.
 *
 *   cc tools/demo_data/make_xlsx.c -lxlsxwriter -o /tmp/make_xlsx && /tmp/make_xlsx .
 */
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

/* Without a set creation time the library writes the current one, and the files would differ on
   every run. */
static void fixedDate(lxw_workbook *wb)
{
    lxw_doc_properties props;
    /* The properties not set below must be null pointers, which the library takes as absent. */
    memset(&props, 0, sizeof props);
    props.title = "VX GROUP";
    props.author = "VX GROUP";
    props.created = 1714521600; /* 2024-05-01 */
    workbook_set_properties(wb, &props);
}

/* The cells are one flat array, row by row: with 3 columns, row 2 and column 1 are at index 2 * 3
   + 1 = 7, "TTTM-Q1" in the lookup table. Returns 0 on success and 1 on failure. */
static int sheet(const char *path, const char *name, int cols, const char *const *cells, int rows)
{
    lxw_workbook *wb = workbook_new(path);
    fixedDate(wb);
    lxw_worksheet *ws = workbook_add_worksheet(wb, name);
    /* The row count includes the header row. All cells are written as text, so amounts and dates
       keep their spelling. */
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            worksheet_write_string(ws, r, c, cells[r * cols + c], NULL);
    /* The file is assembled and written only on closing, so an unwritable or missing folder shows
       up here. Closing also frees the workbook. */
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

int main(int argc, char **argv)
{
    char path[1024];
    const char *root = argc > 1 ? argv[1] : ".";
    /* The row counts passed to sheet() below are literals, 9, 5 and 6 for the three tables. Adding
       a row means raising its count in each call: too low drops rows, too high reads past the
       array. */
    static const char *const lookup[] = {
        "Loai", "Ma", "Ten",
        "BoPhan", "VP-HCM", "Văn phòng Hồ Chí Minh",
        "BoPhan", "TTTM-Q1", "Trung tâm thương mại Quận 1",
        "BoPhan", "BV-TD", "Bệnh viện Thủ Đức",
        "CaLam", "SANG", "Ca sáng 06:00 - 14:00",
        "CaLam", "CHIEU", "Ca chiều 14:00 - 22:00",
        "CaLam", "DEM", "Ca đêm 22:00 - 06:00",
        "ChucVu", "GS", "Giám sát",
        "ChucVu", "CN", "Công nhân vệ sinh",
    };
    static const char *const schedule[] = {
        "BoPhan", "Ngay", "Ca", "NhanVien", "CongViec",
        "TTTM-Q1", "2024-05-02", "SANG", "Trần Thị Bình", "Lau sàn sảnh chính",
        "TTTM-Q1", "2024-05-02", "CHIEU", "Lê Văn Cường", "Vệ sinh nhà vệ sinh tầng 2",
        "BV-TD", "2024-05-02", "SANG", "Phạm Thị Dung", "Khử khuẩn hành lang khoa nội",
        "BV-TD", "2024-05-02", "DEM", "Hoàng Văn Em", "Thu gom rác y tế",
    };
    static const char *const staff[] = {
        "TaiKhoan", "KyLuong", "Khoan", "SoTien",
        "giamsat1", "04/2024", "Lương cơ bản", "8.500.000",
        "giamsat1", "04/2024", "Phụ cấp xăng xe", "500.000",
        "giamsat1", "03/2024", "Lương cơ bản", "8.500.000",
        "quanly2", "04/2024", "Lương cơ bản", "15.000.000",
        "dichvu4", "04/2024", "Lương cơ bản", "7.200.000",
    };
    /* The results are or-ed together, so one failed file does not stop the others, and the exit
       status is 1 if any failed. */
    int failed = 0;
    snprintf(path, sizeof path, "%s/assets/data/lookup_data.xlsx", root);
    failed |= sheet(path, "DanhMuc", 3, lookup, 9);
    snprintf(path, sizeof path, "%s/assets/data/schedule_data.xlsx", root);
    failed |= sheet(path, "LichLamViec", 5, schedule, 5);
    /* The backend's copies come from the same arrays as the shipped ones, which keeps both in
       step. The staff table is written for the backend only. */
    snprintf(path, sizeof path, "%s/tools/demo_backend/data/lookup_data.xlsx", root);
    failed |= sheet(path, "DanhMuc", 3, lookup, 9);
    snprintf(path, sizeof path, "%s/tools/demo_backend/data/schedule_data.xlsx", root);
    failed |= sheet(path, "LichLamViec", 5, schedule, 5);
    snprintf(path, sizeof path, "%s/tools/demo_backend/data/staff_data.xlsx", root);
    failed |= sheet(path, "Luong", 4, staff, 6);
    return failed;
}
