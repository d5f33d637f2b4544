/*
 * Supplies the contents of a fixed set of .xlsx data files by key. getFileContent takes the first
 * source that delivers: the copy in memory, the application's own assets directory, the packaged
 * assets, then a download. Whatever a source delivers is kept in the shared table, so later calls
 * for that key stay in memory, and a download is also written to the assets directory, where the
 * next run finds it. Last-Modified dates are kept beside the files in a JSON index, which
 * initialize reads back; they do not affect the order of sources.
 */
#include "session/multifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "platform/registry.h"

Q_LOGGING_CATEGORY(lcFiles, "vx.files")

namespace {

// A bucket that stops sending would otherwise hold the start-up step that
// reads a data file for ever: the download gives up after this long without
// a byte, and the packaged copy serves instead.
constexpr std::chrono::milliseconds DownloadStallTimeout { 30000 };

// The file entries in their fixed order, and the roots searched for packaged copies; ":/" is the
// root of the Qt resources.
struct FileTable {
    std::vector<std::pair<QString, FileInfo>> entries;
    QStringList assetRoots{QStringLiteral(":/")};
};

// The setting may end in a slash or not, the result is the same. An empty setting gets no slash,
// which leaves the relative "DocumentApp/".
QString bucketFolder()
{
    QString base = vx::Settings::current().text(QString::fromLatin1(vx::setting::StorageUrl));
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("DocumentApp/");
}

FileTable &table()
{
    // Built on first use and kept until the program ends, so the storage address is read from the
    // settings once and a later change does not reach the entries. The vector does not grow after
    // this, which is what keeps the pointers from find valid.
    static FileTable t = [] {
        FileTable made;
        const QString folder = bucketFolder();
        for (const char *key : {"lookup_data", "checklist_data", "staff_data", "schedule_data"}) {
            FileInfo info;
            info.fileName = QString::fromLatin1(key) + QStringLiteral(".xlsx");
            info.sourceAddress = folder + info.fileName;
            made.entries.emplace_back(QString::fromLatin1(key), std::move(info));
        }
        return made;
    }();
    return t;
}

// Returns a pointer into the shared table, so writes through it are seen by later calls; null for
// an unknown key.
FileInfo *find(const QString &key)
{
    for (auto &[k, info] : table().entries)
        if (k == key)
            return &info;
    return nullptr;
}

// Last-Modified: the preferred RFC 1123 form and the two obsolete ones HTTP allows.
QDateTime parseHttpDate(const QByteArray &value)
{
    // simplified() folds the double space that the third form puts before a one-digit day ("Nov
    // 6" becomes "Nov 6"), so that a single "d" format matches. The C locale keeps month and day
    // names English whatever the system language.
    const QString text = QString::fromLatin1(value).simplified();
    const QLocale c = QLocale::c();
    for (const QString &format :
         {QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"),
          QStringLiteral("dddd, dd-MMM-yy HH:mm:ss 'GMT'"), QStringLiteral("ddd MMM d HH:mm:ss yyyy")}) {
        QDateTime dt = c.toDateTime(text, format);
        if (dt.isValid()) {
            if (dt.date().year() < 1970 && format.contains(QLatin1String("yy 'GMT'")))
                dt = dt.addYears(100);
            // The parsed fields are relabelled as UTC, not converted: 08:30 GMT stays 08:30,
            // whatever the local zone.
            return QDateTime(dt.date(), dt.time(), Qt::UTC);
        }
    }
    throw vx::FormatError(QStringLiteral("Invalid HTTP date format: ") + text);
}

} // namespace

// Adds a random number from 0 to 99999, so that a cache keyed by the full address is unlikely to
// answer with an older copy. The bytes 00 01 86 A1 give 100001, hence "?v=1". The casts to uchar
// keep bytes above 127 from being sign-extended.
QString FileInfo::url() const
{
    const QByteArray r = vx::RandomSource::current().bytes(4);
    const quint32 n = (quint32(uchar(r[0])) << 24) | (quint32(uchar(r[1])) << 16)
                      | (quint32(uchar(r[2])) << 8) | quint32(uchar(r[3]));
    return sourceAddress + QStringLiteral("?v=") + QString::number(n % 100000);
}

QStringList MultiFileAccessUtility::keys()
{
    QStringList out;
    for (const auto &[k, info] : table().entries)
        out << k;
    return out;
}

// Hands out a copy; changing it does not touch the table.
std::optional<FileInfo> MultiFileAccessUtility::entry(const QString &key)
{
    if (FileInfo *info = find(key))
        return *info;
    return std::nullopt;
}

// Roots are searched in the order given. Contents already held in memory are not read again from
// the new roots.
void MultiFileAccessUtility::setAssetRoots(QStringList roots) { table().assetRoots = std::move(roots); }

QString MultiFileAccessUtility::getBaseDirectory()
{
    return vx::platform::Registry::get<vx::platform::Paths>().documentsDir();
}

// Downloads are saved here, and getFromAppStorage looks here first.
QString MultiFileAccessUtility::getAssetsDirectory() { return getBaseDirectory() + QStringLiteral("/assets"); }

// An existing directory counts as success, so this may be called before every write.
void MultiFileAccessUtility::ensureDirectoryExists(const QString &path)
{
    if (!QDir().mkpath(path))
        throw vx::Error(QStringLiteral("Cannot create directory ") + path);
}

QString MultiFileAccessUtility::getMetadataFilePath()
{
    return getBaseDirectory() + QStringLiteral("/file_metadata.json");
}

QCoro::Task<> MultiFileAccessUtility::initialize()
{
    loadMetadata();
    co_return;
}

QCoro::Task<QByteArray> MultiFileAccessUtility::getFileContent(QString key)
{
    FileInfo *info = find(key);
    if (!info)
        throw vx::Error(QStringLiteral("File key not found: ") + key);
    // Tests for a value, not for bytes: an empty file that has been read counts as loaded.
    if (info->content) {
        // Through a const reference: QCoro moves from a non-const lvalue
        // handed to co_return, which would empty the kept copy.
        const QByteArray &kept = *info->content;
        co_return kept;
    }

    QString failure;
    try {
        // The helpers log most failures and return no value, which lets the next source have its
        // turn; the throw below is reached when all three came back without one.
        if (auto bytes = getFromAppStorage(*info))
            co_return *bytes;
        if (auto bytes = getFromAssets(*info))
            co_return *bytes;
        if (auto bytes = co_await downloadAndSave(*info))
            co_return *bytes;
        throw vx::Error(QStringLiteral("Unable to retrieve file content"));
    } catch (const std::exception &e) {
        failure = vx::describeError(e);
    }
    qCWarning(lcFiles).noquote() << "Error reading file " + info->fileName + ": " + failure;
    // One more look at the packaged copy before the call fails with the reason caught above.
    if (auto bytes = getFromAssets(*info))
        co_return *bytes;
    throw vx::Error(QStringLiteral("Failed to retrieve file content: ") + failure);
}

// A missing file is the normal case before the first download and returns quietly; a file that
// cannot be opened or read is logged. Neither throws, so the caller goes on to the packaged copy.
std::optional<QByteArray> MultiFileAccessUtility::getFromAppStorage(FileInfo &info)
{
    try {
        QFile file(getAssetsDirectory() + QLatin1Char('/') + info.fileName);
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            throw vx::Error(file.errorString());
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw vx::Error(file.errorString());
        info.content = bytes;
        return bytes;
    } catch (const std::exception &e) {
        qCWarning(lcFiles).noquote() << "Error reading from app storage: " + vx::describeError(e);
        return std::nullopt;
    }
}

std::optional<QByteArray> MultiFileAccessUtility::getFromAssets(FileInfo &info)
{
    QString path;
    // The first root with a match wins. Within a root the path assets/<name> is preferred;
    // otherwise a file of that name in any subfolder will do, taken as the iterator meets it, so
    // names should be unique below a root.
    for (const QString &root : table().assetRoots) {
        const QString direct = QDir(root).filePath(QStringLiteral("assets/") + info.fileName);
        if (QFileInfo(direct).isFile()) {
            path = direct;
            break;
        }
        QDirIterator it(root, {info.fileName}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext()) {
            path = it.next();
            break;
        }
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFiles).noquote()
            << "Error reading from assets: Unable to load asset: assets/" + info.fileName;
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    info.content = bytes;
    return bytes;
}

// The reference stays valid across the wait because it points into the static table. Exceptions
// end in a log entry and no value, not in the caller.
QCoro::Task<std::optional<QByteArray>> MultiFileAccessUtility::downloadAndSave(FileInfo &info)
{
    try {
        const vx::http::Response response = co_await vx::http::get(
            QUrl(info.url()), {}, vx::Delay::current().scaled(DownloadStallTimeout));
        if (response.status != 200)
            co_return std::nullopt;
        ensureDirectoryExists(getAssetsDirectory());
        if (response.hasHeader("Last-Modified")) {
            info.lastModified = parseHttpDate(response.header("Last-Modified"));
            saveMetadata();
        }
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or
        // short write leaves an earlier copy untouched.
        QSaveFile file(getAssetsDirectory() + QLatin1Char('/') + info.fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size()
            || !file.commit())
            throw vx::Error(QStringLiteral("Cannot write ") + info.fileName + QStringLiteral(": ")
                            + file.errorString());
        // Set only after the commit, so a download that could not be saved is not kept in memory
        // either.
        info.content = response.body;
        co_return response.body;
    } catch (const std::exception &e) {
        qCWarning(lcFiles).noquote() << "Error downloading file: " + vx::describeError(e);
        co_return std::nullopt;
    }
}

// Writes the whole index each time, with null for a file that has no known date. Dates are stored
// in UTC with milliseconds, such as "2024-05-01T08:30:00.000Z", the form loadMetadata parses.
void MultiFileAccessUtility::saveMetadata()
{
    nlohmann::ordered_json index = nlohmann::ordered_json::object();
    for (const auto &[key, info] : table().entries) {
        nlohmann::ordered_json member = nlohmann::ordered_json::object();
        if (info.lastModified)
            member["lastModified"] =
                info.lastModified->toUTC().toString(Qt::ISODateWithMs).toStdString();
        else
            member["lastModified"] = nullptr;
        member["fileName"] = info.fileName.toStdString();
        index[key.toStdString()] = member;
    }
    const QByteArray text = QByteArray::fromStdString(index.dump());
    ensureDirectoryExists(getBaseDirectory());
    QSaveFile file(getMetadataFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw vx::Error(QStringLiteral("Cannot write file_metadata.json: ") + file.errorString());
}

// A missing index is no error. Any other failure is logged and ends the reading, so start-up goes
// on; entries handled before the bad one keep their dates.
void MultiFileAccessUtility::loadMetadata()
{
    try {
        QFile file(getMetadataFilePath());
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly))
            throw vx::Error(file.errorString());
        const nlohmann::ordered_json index = nlohmann::ordered_json::parse(file.readAll().toStdString());
        if (!index.is_object())
            throw vx::FormatError(QStringLiteral("index is not a JSON object"));
        for (const auto &[key, member] : index.items()) {
            // Keys the table does not know are skipped, so the index cannot add files. The stored
            // fileName is not read back; the table's own name stands.
            FileInfo *info = find(QString::fromStdString(key));
            if (!info)
                continue;
            if (!member.is_object())
                throw vx::FormatError(QStringLiteral("entry %1 is not an object").arg(QString::fromStdString(key)));
            const auto it = member.find("lastModified");
            // Null is what saveMetadata writes for an unknown date, so it leaves the entry as it
            // is.
            if (it == member.end() || it->is_null())
                continue;
            if (!it->is_string())
                throw vx::FormatError(QStringLiteral("lastModified of %1 is not text").arg(QString::fromStdString(key)));
            const QString text = QString::fromStdString(it->get<std::string>());
            const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!when.isValid())
                throw vx::FormatError(QStringLiteral("Invalid date format: ") + text);
            info->lastModified = when;
        }
    } catch (const std::exception &e) {
        qCWarning(lcFiles).noquote() << "Error loading metadata: " + vx::describeError(e);
    }
}
