#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace details {

// One caption/value row of the details list. `group` is the index of the
// group that was current when the row was added; -1 for a row added before
// any group, which belongs to no group.
struct DetailsRow
{
    QString caption;
    std::optional<QString> value; // absent for the single state rows
    int group = -1;
};

// What the details pane shows: groups in creation order and rows in list
// order. Rows are added to the current group, which is the group created
// last (-1 before the first).
class DetailsList
{
public:
    void clear();

    // Creates a group and makes it current; returns its index.
    int addGroup(const QString& header);
    void addRow(const QString& caption, std::optional<QString> value = std::nullopt);

    int currentGroup() const { return int(m_groups.size()) - 1; }
    const QStringList& groups() const { return m_groups; }
    const std::vector<DetailsRow>& rows() const { return m_rows; }
    bool isEmpty() const { return m_groups.isEmpty() && m_rows.empty(); }

    // Grouping is on while the list holds a file's details; off for the
    // single row "No file selected.".
    bool grouping() const { return m_grouping; }
    void setGrouping(bool on) { m_grouping = on; }

    // The state without a file: grouping off, the one row "No file selected.".
    static DetailsList noFileSelected();

    friend bool operator==(const DetailsList&, const DetailsList&) = default;

private:
    QStringList m_groups;
    std::vector<DetailsRow> m_rows;
    bool m_grouping = true;
};

// A row as one line of text: the caption, ": " and the value; a row without
// a value is its caption alone.
QString rowText(const DetailsRow& row);

// The text form of the list, appended to `lines`: for each group its
// header, its rows, then an empty line. Rows of no group are left out.
void GetDetialsList(QStringList& lines, const DetailsList& list);

// The lines of GetDetialsList, each followed by `lineEnd`: what the copy and
// save commands write (with CR LF) and the command line prints (with LF).
QString detailsText(const DetailsList& list, const QString& lineEnd = QStringLiteral("\r\n"));

} // namespace details
