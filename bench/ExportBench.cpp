// The export of a large declaration: 5,000 subjects, 20,000 retention vouchers and 100,000
// payment vouchers (or as many as asked), five runs each into a workbook and into CSV files in
// this process (the median and the spread), then the program itself (`retdecl --export`) once
// into each, with its peak memory, which stays flat when the rows grow.
//   build/bin/export_bench [payment vouchers]
#include "bench/BenchEnvironment.h"
#include "common/Database.h"
#include "export/DeclarationSheets.h"
#include "export/ExportFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ret;

namespace {

// Each subject gets four retention vouchers, so kVouchers is 20,000.
constexpr int kSubjects = 5000;
constexpr int kVouchers = 4 * kSubjects;
const QString kRuc = QStringLiteral("20100070970");
const QString kPeriod = QStringLiteral("201007");

// Spreads total payment vouchers over the 20,000 retention vouchers. Each voucher gets total /
// kVouchers, and the remainder is dealt out so that the extras for indexes 0..i sum to (i + 1) *
// rest / kVouchers. With total 30,000, the base is 1 and rest is 10,000: vouchers 0 to 3 get 1, 2,
// 1 and 2, and the sum over all vouchers is exactly 30,000. With the default 100,000, each voucher
// gets 5.
int paymentsOf(int i, int total) {
    const int rest = total % kVouchers;
    return total / kVouchers + ((i + 1) * rest / kVouchers - i * rest / kVouchers);
}

// All rows go in one transaction, which is committed at the end.
bool fill(Database& db, int total) {
    Transaction tx(db);
    Statement subject = db.prepare(
        "INSERT INTO F947RPCAB VALUES (6, ?, ?, '0947', 'R', 6, ?, ?, NULL, NULL, NULL, 4, "
        "'400.00', '24.00', 1, '000000')");
    Statement voucher = db.prepare(
        "INSERT INTO F947RPDET VALUES (6, ?, ?, '0947', 'R', 6, ?, 'E001', ?, '2010-07-05', "
        "'100.00', '0.06', '6.00', '000000')");
    Statement payment = db.prepare(
        "INSERT INTO F947RPDETDET VALUES (6, ?, ?, '0947', ?, 'E001', ?, '01', 'F001', ?, "
        "'2010-07-01', '-40.25', '000000')");
    for (int s = 0; s < kSubjects; ++s) {
        // A subject's RUC is "2" followed by its index in ten zero-padded digits, 11 digits in
        // all, so subject 7 is 20000000007.
        const QString sruc = QStringLiteral("2%1").arg(s, 10, 10, QLatin1Char('0'));
        subject.execute({kRuc, kPeriod, sruc, QString::fromUtf8("PROVEEDOR ÑANDÚ %1 S.A.").arg(s)});
        for (int v = 0; v < 4; ++v) {
            // Voucher numbers run from 00000001 to 00000004 under each subject, and payment
            // numbers are padded to eight digits the same way.
            const QString number = QStringLiteral("%1").arg(v + 1, 8, 10, QLatin1Char('0'));
            voucher.execute({kRuc, kPeriod, sruc, number});
            // s * 4 + v is the voucher's index among all 20,000, in the order paymentsOf expects.
            const int these = paymentsOf(s * 4 + v, total);
            for (int p = 0; p < these; ++p)
                payment.execute({kRuc, kPeriod, sruc, number,
                                 QStringLiteral("%1").arg(p + 1, 8, 10, QLatin1Char('0'))});
        }
    }
    // The declaration's header row is added only when none exists for this RUC and period, so
    // filling twice does not duplicate it.
    db.execute("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, estado, cnumero) "
               "SELECT 6, ?, ?, '0947', 0, '000000' WHERE NOT EXISTS (SELECT 1 FROM CAB WHERE "
               "doc_id_d = ? AND periodo = ?)",
               {kRuc, kPeriod, kRuc, kPeriod});
    tx.commit();
    return true;
}

struct ChildRun {
    int status = -1;
    double seconds = 0;
    long peakKb = 0;
};

// Starts command[0] as a program path, with command as its arguments and the current environment
// plus environment. It waits for the child and returns its wait status, wall time and peak
// resident size. If the spawn or the wait fails, the run keeps status -1 and zero time and memory.
ChildRun runChild(const QStringList& command, const QStringList& environment) {
    // args owns the bytes that argv points into, so it must live until the spawn.
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // The extra entries are added after the inherited ones.
    for (const QString& e : environment)
        env.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    ChildRun run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does not search PATH for it.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return run;
    rusage usage{};
    if (wait4(pid, &run.status, 0, &usage) != pid)
        return run;
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    // ru_maxrss from wait4 is the child's peak resident set size, printed below divided by 1024.
    run.peakKb = usage.ru_maxrss;
    return run;
}

// The bytes of every file an export to `file` writes.
qint64 bytesOf(const QString& file) {
    qint64 bytes = 0;
    for (const QString& f : exporting::exportFiles(file, exporting::declarationSheets()))
        bytes += QFileInfo(f).size();
    return bytes;
}

// Takes a copy and returns the middle element after sorting, so with five runs it is the third
// smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The number of payment vouchers comes from the first argument and is 100,000 by default. A
    // non-numeric argument reads as 0, which leaves every voucher without payments.
    const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
    bench::BenchEnvironment env;
    if (!env.prepare())
        return 1;
    auto db = env.openDatabase();
    if (!fill(*db, total))
        return 1;
    std::printf("%s: %d subjects, %d vouchers, %d payment vouchers\n", env.engine(), kSubjects,
                kVouchers, total);

    DeclarationId id;
    id.ruc = kRuc;
    id.period = kPeriod;
    for (const char* name : {"declaracion.xlsx", "declaracion.csv"}) {
        const QString file = env.filePath(QLatin1String(name));
        std::vector<double> seconds;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            // Each run replaces the files written by the run before.
            if (!exporting::exportDeclaration(*db, id, file, exporting::Replace::Always,
                                              env.messages))
                return 1;
            seconds.push_back(double(t.nsecsElapsed()) / 1e9);
        }
        // The fastest and slowest of the five runs give the spread.
        const auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.end());
        std::printf("%s in this process: median %.2f s, %.2f-%.2f s over 5 runs (goal 3 s), "
                    "%lld bytes\n",
                    name, median(seconds), *lo, *hi, bytesOf(file));
    }

    // the program's floor: its start and connection, and a small read of the same declaration
    {
        // The --history run only gives a baseline of time and memory. Like the exports below, it
        // points the child at the bench's own HUB000.INI and sets RET_HEADLESS.
        const ChildRun r =
            runChild({QCoreApplication::applicationDirPath() + QStringLiteral("/retdecl"),
                      QStringLiteral("--history"), kRuc, kPeriod},
                     {QStringLiteral("HUB000_INI=") + env.filePath(QStringLiteral("HUB000.INI")),
                      QStringLiteral("RET_HEADLESS=1")});
        std::printf("retdecl --history (the program's floor): %.2f s, peak memory %.1f MB\n",
                    r.seconds, double(r.peakKb) / 1024);
    }
    for (const char* name : {"programa.xlsx", "programa.csv"}) {
        const QString file = env.filePath(QLatin1String(name));
        const ChildRun r =
            runChild({QCoreApplication::applicationDirPath() + QStringLiteral("/retdecl"),
                      QStringLiteral("--export"), kRuc, kPeriod, file, QStringLiteral("--force")},
                     {QStringLiteral("HUB000_INI=") + env.filePath(QStringLiteral("HUB000.INI")),
                      QStringLiteral("RET_HEADLESS=1")});
        // A non-zero status, including -1 from a failed spawn or wait, ends the bench with 1.
        if (r.status != 0) {
            std::printf("retdecl --export %s FAILED (status %d)\n", name, r.status);
            return 1;
        }
        std::printf("retdecl --export %s: %.2f s whole run, peak memory %.1f MB\n", name, r.seconds,
                    double(r.peakKb) / 1024);
    }
    return 0;
}
