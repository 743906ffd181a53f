#pragma once

#include "ui/common/services.h"

#include "core/bills/pickersmatrix.h"
#include "ui/bills/tfrmselectsp.h"

#include <optional>

class QAbstractItemModel;
class QLabel;
class QTableView;
class VariantMatrixModel;
class QuantityDelegate;

// "商品选择" for bill lines: the active styles on top and, beneath them, the current style's
// colours and sizes as a matrix (a row per colour, a column per size). The operator ticks the
// variants wanted and types their quantities; choosing hands the style and the ticked
// variants to the bill window.
class TfrmMutilInput : public TfrmSelectMaster
{
    Q_OBJECT
public:
    // `priceSide` chooses the reference price shown.
    explicit TfrmMutilInput(Services &services, QWidget *parent = nullptr, PriceSide priceSide = PriceSide::None);

    // Shows the picker modally: the chosen style with its ticked variants, or nothing when the
    // window was closed without a choice.
    static std::optional<GoodsPick> pick(Services &services, QWidget *parent, PriceSide priceSide);

    // The chosen style number (trimmed), empty without a choice.
    QString GetSpCode() const { return m_pick ? m_pick->code : QString(); }
    const std::optional<GoodsPick> &goodsPick() const { return m_pick; }
    PriceSide priceSide() const { return m_priceSide; }

    // The matrix: its view, its model (rows = colours, columns = sizes; CheckStateRole ticks,
    // EditRole takes a typed quantity) and the state behind it.
    QTableView *gdVariant() const { return m_view; }
    QAbstractItemModel *variantModel() const;
    const VariantMatrix &matrix() const;
    QLabel *lblVariant() const { return m_info; }

    // Refills the matrix from the current style: every variant unticked with the quantity 1.
    void MainAfterScroll();

protected:
    bool chooseCurrent() override;
    void clearResult() override;
    void addRecord() override;
    void afterReload() override;
    void afterLayout() override;

private:
    void showVariantInfo();

    PriceSide m_priceSide;
    VariantMatrixModel *m_model;
    QuantityDelegate *m_delegate;
    QTableView *m_view;
    QLabel *m_info;
    std::optional<GoodsPick> m_pick;
};
