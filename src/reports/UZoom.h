#pragma once
// Zoom dialog of the preview: fixed magnifications, a typed one, or fitting the page.
#include <QDialog>

#include <utility>
#include <vector>

class QRadioButton;
class QSpinBox;

enum class TZoomChoice { None, Zoom200, Zoom100, Custom, Zoom75, Zoom50, PageWidth, WholePage };

/// What the preview does after the dialog: keep its zoom, set a percentage, or fit the page.
struct TZoomResult {
    enum Kind { Keep, SetPercent, FitWidth, FitPage };
    Kind Action = Keep;
    int Percent = 0;
};

/// The choice preselected for a zoom: 200, 100, 75 and 50 % have theirs, others none.
TZoomChoice ZoomPreselection(int currentZoom);
/// The effect of "Ok" on a choice; a typed zoom applies when it lies within 1 to 300 %.
TZoomResult ZoomChoiceResult(TZoomChoice choice, int customPercent);

/// The zoom window (caption "Zoom").
class TFZoom : public QDialog {
    Q_OBJECT
public:
    explicit TFZoom(int currentZoom, QWidget* parent = nullptr);
    TZoomChoice Choice() const;
    void SetChoice(TZoomChoice choice);
    /// The effect of the choice as it stands.
    TZoomResult Result() const;

    QSpinBox* SECustom;

private:
    QRadioButton* Button(TZoomChoice choice) const;
    std::vector<std::pair<TZoomChoice, QRadioButton*>> mButtons;
};

/// Shows the zoom window modally; true with the effect of "Ok", false on "Annuler".
bool ZoomDialog(int currentZoom, TZoomResult& result);
