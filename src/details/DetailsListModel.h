#pragma once

#include <QStandardItemModel>

namespace details {

// The details pane's list: caption/value rows, optionally in named groups.
// With grouping on, groups are top-level items holding their rows; with it
// off, rows are top-level. The current group is the one that rows are added
// to.
class DetailsListModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit DetailsListModel(QObject* parent = nullptr);

    // Removes every row and group and turns grouping off.
    void clearAll();

    bool groupView() const { return m_groupView; }
    void setGroupView(bool on) { m_groupView = on; }

    // Adds a group and makes it current; returns its index.
    int addGroup(const QString& header);
    int currentGroup() const { return m_currentGroup; }

    void addRow(const QString& caption, const QString& value = {});

    // The state shown when no entry is selected: one row "No file selected.".
    void showNoFileSelected();

private:
    bool m_groupView = false;
    int m_currentGroup = -1;
};

} // namespace details
