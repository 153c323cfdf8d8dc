/*
 * Reads history files and reports the commands in them that the detector flags as secrets. scan()
 * goes over files() in order, and each file is read in one of three ways. Databases are read row
 * by row through SQLiteFile. Formats with a pieceCut() are read in pieces cut at command ends. Any
 * other format is read whole. Both paths feed one counter and one findings list, and any failure
 * becomes the report's problem. preview() makes the one-line, masked text a finding shows.
 */
#include <algorithm>
#include <system_error>

#include "base/Unicode.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/WholeFile.h"

namespace mulvo {

namespace {

// Keeps a fifth of the secret's grapheme clusters, at most 4, then adds eight bullets. For
// example, 12 clusters keep 2, 30 keep 4, and fewer than 5 keep none.
std::string mask(std::string_view secret) {
    const std::size_t keep = std::min<std::size_t>(Unicode::graphemeCount(secret) / 5, 4);
    return std::string(Unicode::prefixOfCharacters(secret, keep)) + "••••••••";
}

} // namespace

std::vector<HistoryFileReport> HistoryScanner::scan() const {
    std::vector<HistoryFileReport> reports;
    for (const File& file : files()) reports.push_back(scan(file.url, file.source));
    return reports;
}

HistoryFileReport HistoryScanner::scan(const std::filesystem::path& file, const HistorySource& source) const {
    HistoryFileReport report{file, source.app, source.format, 0, {}, std::nullopt};
    std::size_t count = 0;
    std::vector<HistoryFinding> findings;
    // Each command is looked at as it is read and then dropped: a large
    // history is never held as commands, only as its bytes. A database row's
    // date is read only for a finding.
    const SQLiteFile::RowSink lookAtRow = [&](HistoryEntry& entry, const SQLiteFile::Details& details) {
        // The index is counted before the detector is asked, so a finding's index is the command's
        // position among all the file's commands.
        const std::size_t index = count++;
        if (!detector_) return;
        std::optional<DetectedSecret> found = detector_(entry.text);
        if (!found) return;
        // A row's date is only filled in once a secret is found, as the comment above says.
        if (details) details(entry);
        // The other secrets and the first one are masked together in the preview.
        std::vector<std::string> secrets = found->others;
        secrets.push_back(found->value);
        findings.push_back({file, source.app, source.format, index, preview(entry.text, secrets), found->kind,
                            entry.date, std::move(entry.text), std::move(found->value)});
    };
    const SQLiteFile::Details none;
    // Text readers have no row details, so they reach the same code with an empty Details.
    const EntrySink look = [&lookAtRow, &none](HistoryEntry&& entry) { lookAtRow(entry, none); };
    try {
        const Cut cut = pieceCut(source.format);
        if (source.format == HistoryFormat::sqlite) {
            SQLiteFile::eachRow(file, source, lookAtRow);
        } else if (cut) {
            // A piece at a time through a buffer that stays in the cache.
            try {
                WholeFile::readInPieces(file, WholeFile::historyCap, [&](std::string_view bytes, bool last) {
                    // The last piece is taken whole. Before that, only the part up to the last
                    // sure command end is read as commands, and the count returned is how much of
                    // this piece was used.
                    const std::size_t taken = last ? bytes.size() : cut(bytes);
                    if (taken > 0) eachEntry(bytes.substr(0, taken), source, look);
                    return taken;
                });
            } catch (const HistoryParseError&) {
                // Read whole again, for a message that counts from its start.
                count = 0;
                // Commands from the pieces already read would be counted again, so the counter and
                // the findings start over.
                findings.clear();
                eachEntry(WholeFile::readOnce(file, WholeFile::historyCap).bytes(), source, look);
            }
        } else {
            eachEntry(WholeFile::readOnce(file, WholeFile::historyCap).bytes(), source, look);
        }
    } catch (const WholeFile::Refused& refused) {
        // The more specific handlers come first. The final std::exception handler catches anything
        // left, so scan() reports a problem instead of throwing.
        report.problem = std::string("This file ") + refused.what() + ".";
        return report;
    } catch (const HistoryParseError& error) {
        report.problem = error.what();
        return report;
    } catch (const std::system_error& error) {
        report.problem = "Couldn't read it: " + error.code().message();
        return report;
    } catch (const std::exception& error) {
        report.problem = std::string("Couldn't read it: ") + error.what();
        return report;
    }
    report.entryCount = count;
    report.findings = std::move(findings);
    return report;
}

std::string HistoryScanner::preview(std::string_view text, const std::vector<std::string>& secrets, std::size_t limit) {
    // Longest first, so that a secret inside another is not masked half.
    std::vector<std::string> order = secrets;
    std::ranges::sort(order, [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string line(text);
    for (const std::string& secret : order)
        if (!secret.empty()) line = LineText::replaceAll(line, secret, mask(secret));
    // "\r\n" is replaced before "\n", so a CRLF becomes one mark and leaves no stray carriage
    // return.
    line = LineText::replaceAll(line, "\r\n", " ⏎ ");
    line = LineText::replaceAll(line, "\n", " ⏎ ");
    std::ranges::replace(line, '\t', ' ');
    if (Unicode::graphemeCount(line) <= limit) return line;
    if (limit == 0) return {};
    // The limit counts grapheme clusters, and the ellipsis takes the last place. For example, a
    // 200-cluster line with limit 160 gives 159 clusters and then "…".
    return std::string(Unicode::prefixOfCharacters(line, limit - 1)) + "…";
}

} // namespace mulvo
