#pragma once

#include "details/DetailsList.h"

#include <QStandardItemModel>

namespace details {

// The details pane's list as an item model. With grouping on, each group is
// a top-level item (bold, not selectable) holding its rows, after the rows
// that belong to no group; with it off, rows are top-level.
class DetailsListModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit DetailsListModel(QObject* parent = nullptr);

    // Shows `list`, the details of `fileName` (empty for a list that belongs
    // to no file).
    void setList(const DetailsList& list, const QString& fileName = {});
    const DetailsList& list() const { return m_list; }
    QString fileName() const { return m_fileName; }

    // Removes every row and group and turns grouping off.
    void clearAll();
    // The state shown when no entry is selected: one row "No file selected.".
    void showNoFileSelected();

    bool groupView() const { return m_list.grouping(); }
    bool isGroup(const QModelIndex& index) const;

    // The row shown at `index` (either column); null for a group or an
    // invalid index.
    const DetailsRow* rowAt(const QModelIndex& index) const;

private:
    DetailsList m_list;
    QString m_fileName;
};

} // namespace details
