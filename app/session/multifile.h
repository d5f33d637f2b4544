#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One data file of the cache.
struct FileInfo {
    QString fileName;      // e.g. "checklist_data.xlsx"
    QString sourceAddress; // storage bucket base + "DocumentApp/" + file name
    std::optional<QByteArray> content;
    std::optional<QDateTime> lastModified;

    // The source address with a cache-busting "?v=" number, new at every read.
    QString url() const;
};

// The data files published in the storage bucket's DocumentApp/ folder:
// bytes cached in memory, a local copy in the documents folder, the packaged
// asset copy, or a download, in that order. Index of download times:
// file_metadata.json in the documents folder.
class MultiFileAccessUtility final {
public:
    // Loads the index file's times. Never fails.
    static QCoro::Task<> initialize();
    // The bytes of "lookup_data", "checklist_data", "staff_data" or
    // "schedule_data". Errors: "File key not found: <key>" and
    // "Failed to retrieve file content: <inner error>".
    static QCoro::Task<QByteArray> getFileContent(QString key);

    static QString getBaseDirectory();   // documents folder
    static QString getAssetsDirectory(); // documents folder + "/assets"
    static void ensureDirectoryExists(const QString &path);

    // The table's keys, in order.
    static QStringList keys();
    // A copy of one entry (tests, diagnostics); nullopt for an unknown key.
    static std::optional<FileInfo> entry(const QString &key);

    // Resource folders searched for packaged copies, by file name, in order.
    // Default {":/"}: any .qrc of the application (e.g. ":/data/<name>").
    static void setAssetRoots(QStringList roots);

    MultiFileAccessUtility() = delete;

private:
    static std::optional<QByteArray> getFromAppStorage(FileInfo &info);
    static std::optional<QByteArray> getFromAssets(FileInfo &info);
    static QCoro::Task<std::optional<QByteArray>> downloadAndSave(FileInfo &info);
    static void saveMetadata();
    static void loadMetadata();
    static QString getMetadataFilePath();
};
