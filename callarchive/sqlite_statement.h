// A prepared SQLite statement that is finalised when it goes, for the archive's code only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

class CSqliteStatement {
  public:
    CSqliteStatement(sqlite3* db, const char* sql) {
        m_result = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~CSqliteStatement() { sqlite3_finalize(m_statement); }
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    bool Prepared() const { return m_result == SQLITE_OK && m_statement != nullptr; }
    // The result code of the preparation or of the last step.
    int Result() const { return m_result; }

    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    void BindBlob(int index, std::string_view bytes) {
        sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }
    void BindText(int index, std::string_view text) {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }

    // True while a row is there; false at the end or on an error (Result() tells which).
    bool Step() {
        m_result = sqlite3_step(m_statement);
        return m_result == SQLITE_ROW;
    }
    // Steps a statement that returns no row; true when it ran to its end.
    bool Run() {
        Step();
        return m_result == SQLITE_DONE;
    }
    void Reset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    std::int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string_view Blob(int column) const {
        const void* data = sqlite3_column_blob(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data == nullptr ? std::string_view()
                               : std::string_view(static_cast<const char*>(data),
                                                  static_cast<std::size_t>(size));
    }
    std::string_view Text(int column) const {
        const unsigned char* data = sqlite3_column_text(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data == nullptr ? std::string_view()
                               : std::string_view(reinterpret_cast<const char*>(data),
                                                  static_cast<std::size_t>(size));
    }

  private:
    sqlite3_stmt* m_statement = nullptr;
    int m_result = SQLITE_OK;
};
