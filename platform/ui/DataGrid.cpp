/*
 * Shows a db::Query's rows in a QTableView through DatasetModel. The model looks each grid column
 * up by field name in the query on every read. It turns the query's signals into model resets, row
 * inserts or removes, and cell updates. DataGrid keeps its selected row and the query's current
 * row in step in both directions. Both classes hold the query through a QPointer, so they answer
 * with no rows once the query is gone.
 */
#include "platform/ui/DataGrid.h"

#include "platform/db/Query.h"
#include "platform/ui/ShownText.h"

#include <QHeaderView>

#include <algorithm>

DatasetModel::DatasetModel(db::Query& query, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(&query), columns_(std::move(columns))
{
    // A plain reset: the rows may have changed in any way, so views forget their rows, selection
    // and scroll and read everything again.
    connect(&query, &db::Query::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Rows replaced in place redraw alone, and the view keeps its selection
    // and scroll.
    connect(&query, &db::Query::aboutToReplaceRows, this, [this](int first, int removed, int inserted) {
        // Only the difference in count is announced as an insert or remove, at the end of the
        // replaced range. For example, first 5, removed 3, inserted 1 removes rows 6 and 7, and
        // row 5 is then reported changed.
        if (removed > inserted)
            beginRemoveRows({}, first + inserted, first + removed - 1);
        else if (inserted > removed)
            beginInsertRows({}, first + removed, first + inserted - 1);
    });
    connect(&query, &db::Query::rowsReplaced, this, [this](int first, int removed, int inserted) {
        if (removed > inserted)
            endRemoveRows();
        else if (inserted > removed)
            endInsertRows();
        // The rows kept in place, min(removed, inserted) of them from first, changed their
        // contents without moving, so only their cells are redrawn.
        if (const int kept = std::min(removed, inserted); kept > 0)
            emit dataChanged(index(first, 0), index(first + kept - 1, columnCount() - 1));
    });
    connect(&query, &db::Query::columnChanged, this, [this](int column) {
        // The query reports a column by its own index, and the grid's columns name fields, so any
        // grid column showing that field is redrawn top to bottom.
        const QString field = query_ ? query_->columnName(column) : QString();
        for (int c = 0; c < columnCount(); ++c) {
            if (columns_[size_t(c)].field == field && rowCount() > 0)
                emit dataChanged(index(0, c), index(rowCount() - 1, c));
        }
    });
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and with the query destroyed there are none.
    return parent.isValid() || !query_ ? 0 : query_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // The row check guards against a view asking for a row the query dropped before the view was
    // told.
    if (!query_ || !index.isValid() || index.row() >= query_->rowCount())
        return {};
    if (role == Qt::BackgroundRole && rowBrush_) {
        const QBrush brush = rowBrush_(index.row());
        // NoBrush returns an empty variant, so the view keeps its own alternating colours for that
        // row.
        return brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush);
    }
    if (role != Qt::DisplayRole)
        return {};
    // The field is looked up by name on each read, so a grid built before the query is opened, or
    // over a field the query lacks, shows empty cells.
    const int column = query_->columnIndex(columns_[size_t(index.column())].field);
    if (column < 0)
        return {};
    const QVariant value = query_->value(index.row(), column);
    // A null stays null so the cell is empty, rather than the 0 or empty text shownText would make
    // of it.
    return value.isNull() ? value : QVariant(shownText(value));
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& column = columns_[size_t(section)];
    // A column with no header of its own is headed by its field name.
    return column.header.isEmpty() ? column.field : column.header;
}

void DatasetModel::setRowBrush(std::function<QBrush(int)> brush)
{
    // The reset makes every visible row ask again for its background with the new function.
    beginResetModel();
    rowBrush_ = std::move(brush);
    endResetModel();
}

DataGrid::DataGrid(db::Query& query, std::vector<GridColumn> columns, QWidget* parent)
    : QTableView(parent), query_(&query), model_(query, std::move(columns), this)
{
    setModel(&model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->hide();
    // Row height is the font's line height plus 8 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    for (size_t c = 0; c < model_.columns().size(); ++c) {
        // A width of 0 leaves the view's default width.
        if (model_.columns()[c].width > 0)
            setColumnWidth(int(c), model_.columns()[c].width);
    }

    // A row the user picks becomes the query's current row; an invalid index (no current cell)
    // changes nothing.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && query_)
            query_->setCurrentRow(current.row());
    });
    connect(&query, &db::Query::currentRowChanged, this, [this](int row) { followQuery(row); });
    // A reset clears the selection, so the query's current row is selected again afterwards.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        if (query_)
            followQuery(query_->currentRow());
    });
}

void DataGrid::followQuery(int row)
{
    // A query with no current row (-1), or one beyond the grid's rows, leaves nothing selected.
    if (row < 0 || row >= model_.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    // Already on that row and selected: nothing to do. This also stops the two-way link from
    // setting the same row over and over.
    if (currentIndex().row() == row && selectionModel()->isRowSelected(row, {}))
        return;
    // Keeps the cell column the user was on, or column 0 when there was no current cell.
    const QModelIndex index = model_.index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}
