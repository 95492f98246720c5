// Builds the template payroll database from the SQL files of a folder.
//
//   make_template_db <folder of *.sql> <output database>
//
// The files run in name order, statement by statement, inside one transaction, into a
// fresh file beside the output; only a complete build replaces the output (rename), so a
// failed build never leaves a half-made template. Any failing statement stops the build
// with the file, the line and SQLite's message.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct BuildError {
    std::string message;
};

// RAII owner of the connection being built.
class Connection {
public:
    explicit Connection(const fs::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            throw BuildError{"ouverture de " + file.string() + " : " + sqlite3_errmsg(mDb)};
    }
    ~Connection() { sqlite3_close(mDb); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const std::string& sql, const std::string& where)
    {
        char* err = nullptr;
        if (sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(mDb);
            sqlite3_free(err);
            throw BuildError{where + " : " + msg};
        }
    }

    // Runs every statement of one script; an error names the file and the statement's line.
    void RunScript(const fs::path& file, const std::string& text)
    {
        const char* const begin = text.c_str();
        const char* cur = begin;
        while (*cur) {
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            const char* start = cur;
            int rc = sqlite3_prepare_v2(mDb, cur, -1, &stmt, &tail);
            if (rc == SQLITE_OK && stmt) {
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                }
                if (rc == SQLITE_DONE)
                    rc = SQLITE_OK;
            }
            std::string msg = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(mDb);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_OK) {
                // The statement's line: skip the blanks and "--" comments before it.
                const char* end = tail ? tail : begin + text.size();
                while (start < end) {
                    if (*start == ' ' || *start == '\n' || *start == '\t' || *start == '\r')
                        ++start;
                    else if (start[0] == '-' && start + 1 < end && start[1] == '-')
                        while (start < end && *start != '\n')
                            ++start;
                    else
                        break;
                }
                const long line = 1 + std::count(begin, start, '\n');
                throw BuildError{file.string() + ":" + std::to_string(line) + " : " + msg};
            }
            if (!tail || tail == cur)
                break;
            cur = tail;
        }
    }

private:
    sqlite3* mDb = nullptr;
};

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw BuildError{"lecture impossible de " + file.string()};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> SqlFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".sql")
            files.push_back(entry.path());
    if (ec)
        throw BuildError{"dossier illisible " + folder.string() + " : " + ec.message()};
    if (files.empty())
        throw BuildError{"aucun fichier .sql dans " + folder.string()};
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

void Build(const fs::path& folder, const fs::path& output)
{
    const std::vector<fs::path> files = SqlFiles(folder);
    if (output.has_parent_path())
        fs::create_directories(output.parent_path());
    const fs::path temp = output.string() + ".tmp";
    fs::remove(temp);
    try {
        {
            Connection db(temp);
            db.Exec("PRAGMA journal_mode=DELETE", temp.string());
            db.Exec("BEGIN", temp.string());
            for (const fs::path& file : files)
                db.RunScript(file, ReadFile(file));
            db.Exec("COMMIT", temp.string());
        }
        fs::rename(temp, output);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage : make_template_db <dossier des fichiers .sql> <base de sortie>\n");
        return 2;
    }
    try {
        Build(argv[1], argv[2]);
    } catch (const BuildError& e) {
        std::fprintf(stderr, "make_template_db : %s\n", e.message.c_str());
        return 1;
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "make_template_db : %s\n", e.what());
        return 1;
    }
    return 0;
}
