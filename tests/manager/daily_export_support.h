/*
 * Turns short descriptions of reports, staffing records and interactions into single INSERT
 * statements, for tests of the manager's daily tables. Rows have to be written before the view
 * under test loads, as nothing here refreshes it. A helper also runs an outside program and
 * returns what it prints.
 */
#pragma once

#include <QProcess>

#include "core/report_figures.h"
#include "manager_test_support.h"

namespace vx::test {

// The mark the daily reports put in a done cell.
inline const QString Check = vx::ReportFigures::checkMark();

// Rows of taskhistory, vthistory and interaction written straight into the
// test database.
class ManagerTablesTest : public ManagerScreenTest {
protected:
    struct Report {
        QString day;
        QVariant boPhan;
        QVariant ketQua;
        QVariant giaiPhap = QVariant();
        QVariant phanLoai = QVariant();
        QVariant chiTiet = QVariant();
        QVariant chiTiet2 = QVariant();
        QString gio = QStringLiteral("08:00");
    };
    // Ngay is stored at midnight, so the hour is found in Gio alone. Fields a test leaves out keep
    // their invalid QVariant.
    void report(const Report &r)
    {
        db().execute("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, KetQua, GiaiPhap, PhanLoai,"
                     " BoPhan, ChiTiet, ChiTiet2) VALUES (?, 'T', ?, ?, ?, ?, ?, ?, ?, ?)",
            { QStringLiteral("R%1").arg(++m_uid), QString(r.day + "T00:00:00.000"), r.gio, r.ketQua,
                r.giaiPhap, r.phanLoai, r.boPhan, r.chiTiet, r.chiTiet2 });
    }
    struct Staffing {
        QString day;
        QString gio;
        QVariant boPhan;
        QVariant viTri;
        QVariant trangThai;
        QVariant phuongAn = QVariant();
        QVariant hoTro = QVariant();
    };
    void staffing(const Staffing &s)
    {
        db().execute("INSERT INTO vthistory (UID, Ngay, Gio, BoPhan, ViTri, TrangThai, PhuongAn,"
                     " HoTro) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { QStringLiteral("V%1").arg(++m_uid), QString(s.day + "T00:00:00.000"), s.gio, s.boPhan,
                s.viTri, s.trangThai, s.phuongAn, s.hoTro });
    }
    void interaction(
        const QString &day, const QString &gio, const QString &boPhan, const QString &noiDung)
    {
        db().execute("INSERT INTO interaction (UID, Ngay, Gio, NguoiDung, BoPhan, NoiDung)"
                     " VALUES (?, ?, ?, 'gs1', ?, ?)",
            { QStringLiteral("I%1").arg(++m_uid), QString(day + "T00:00:00.000"), gio, boPhan,
                noiDung });
    }
    // Blocks for at most 20 seconds and returns standard output alone; a program that cannot start
    // gives an empty string.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Shared by the three writers, so the numbers run on across tables: R1, V2, I3. GoogleTest
    // builds a new fixture for each test, so it starts again from 0.
    int m_uid = 0;
};

} // namespace vx::test
