/*
 * Builds the zoom dialog and turns its radio choices into a zoom effect for the preview.
 * kFixedZooms pairs the four fixed choices with their percentages, and both ZoomPreselection and
 * ZoomChoiceResult read it. A current zoom of exactly 200, 100, 75 or 50 therefore preselects its
 * button, and that button gives the same percentage back. TFZoom keeps its buttons in mButtons in
 * creation order; Button, Choice and SetChoice all scan that list. ZoomDialog runs the window
 * modally and reads Result only after Ok.
 */
#include "reports/UZoom.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range of a typed zoom: the spin box is limited to it, and ZoomChoiceResult rejects any
// custom value outside it.
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 300;

// The fixed magnifications of the dialog.
constexpr std::pair<TZoomChoice, int> kFixedZooms[] = {
    {TZoomChoice::Zoom200, 200}, {TZoomChoice::Zoom100, 100}, {TZoomChoice::Zoom75, 75}, {TZoomChoice::Zoom50, 50}};

}  // namespace

// Only an exact match counts. A zoom of 110 finds no entry and gives None, so no button is
// checked, while the spin box still starts at 110.
TZoomChoice ZoomPreselection(int currentZoom)
{
    for (const auto& [choice, percent] : kFixedZooms)
        if (percent == currentZoom)
            return choice;
    return TZoomChoice::None;
}

// The fixed choices are looked up first, so Zoom75 gives SetPercent 75 whatever customPercent
// holds.
TZoomResult ZoomChoiceResult(TZoomChoice choice, int customPercent)
{
    for (const auto& [fixed, percent] : kFixedZooms)
        if (fixed == choice)
            return {TZoomResult::SetPercent, percent};
    switch (choice) {
    case TZoomChoice::Custom:
        // A typed 0 or 301 falls through to the default TZoomResult, Keep with Percent 0, and the
        // preview keeps its zoom.
        if (customPercent >= kMinZoom && customPercent <= kMaxZoom)
            return {TZoomResult::SetPercent, customPercent};
        return {};
    case TZoomChoice::PageWidth:
        return {TZoomResult::FitWidth, 0};
    case TZoomChoice::WholePage:
        return {TZoomResult::FitPage, 0};
    default:
        // None, and any value not listed above, leads to Keep.
        return {};
    }
}

TFZoom::TFZoom(int currentZoom, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zoom"));
    // One exclusive group over both boxes: a choice in either clears the other.
    auto* group = new QButtonGroup(this);
    // Each button joins the one shared group and mButtons; the order of the calls below is the
    // order in which Choice and SetChoice scan.
    auto add = [&](TZoomChoice c, const char* caption, QVBoxLayout* into) {
        auto* b = new QRadioButton(QString::fromUtf8(caption));
        group->addButton(b);
        mButtons.emplace_back(c, b);
        into->addWidget(b);
        return b;
    };
    auto* magnify = new QGroupBox(QStringLiteral("Agrandissement"));
    auto* magnifyLayout = new QVBoxLayout(magnify);
    add(TZoomChoice::Zoom200, "200 %", magnifyLayout);
    add(TZoomChoice::Zoom100, "100 %", magnifyLayout);
    QRadioButton* custom = add(TZoomChoice::Custom, "Personnalisé", magnifyLayout);
    SECustom = new QSpinBox;
    SECustom->setRange(kMinZoom, kMaxZoom);
    SECustom->setSuffix(QStringLiteral(" %"));
    // A current zoom outside the range starts clamped: 450 shows as 300 and 0 as 1.
    SECustom->setValue(qBound(kMinZoom, currentZoom, kMaxZoom));
    // The spin box is enabled only while "Personnalisé" is checked, through the toggled connection
    // below.
    SECustom->setEnabled(false);
    magnifyLayout->addWidget(SECustom);
    connect(custom, &QRadioButton::toggled, SECustom, &QWidget::setEnabled);
    add(TZoomChoice::Zoom75, "75 %", magnifyLayout);
    add(TZoomChoice::Zoom50, "50 %", magnifyLayout);

    auto* fit = new QGroupBox(QStringLiteral("Adapter à la Taille de la page"));
    auto* fitLayout = new QVBoxLayout(fit);
    add(TZoomChoice::PageWidth, "Largeur de Page", fitLayout);
    add(TZoomChoice::WholePage, "Page entière", fitLayout);
    fitLayout->addStretch();

    // This runs after every button exists, so Button finds each choice; for None, SetChoice clears
    // them all.
    SetChoice(ZoomPreselection(currentZoom));

    auto* ok = new QPushButton(QStringLiteral("Ok"));
    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(magnify);
    boxes->addWidget(fit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
}

QRadioButton* TFZoom::Button(TZoomChoice choice) const
{
    for (const auto& [c, b] : mButtons)
        if (c == choice)
            return b;
    return nullptr;
}

TZoomChoice TFZoom::Choice() const
{
    // The exclusive group leaves at most one button checked; with none checked the result is None.
    for (const auto& [c, b] : mButtons)
        if (b->isChecked())
            return c;
    return TZoomChoice::None;
}

void TFZoom::SetChoice(TZoomChoice choice)
{
    if (QRadioButton* b = Button(choice)) {
        b->setChecked(true);
        return;
    }
    // No choice: clear them all (an exclusive group keeps one checked otherwise).
    QButtonGroup* group = mButtons.front().second->group();
    group->setExclusive(false);
    for (const auto& entry : mButtons)
        entry.second->setChecked(false);
    group->setExclusive(true);
}

// The spin box is read even when the choice is not Custom; ZoomChoiceResult ignores it then.
TZoomResult TFZoom::Result() const { return ZoomChoiceResult(Choice(), SECustom->value()); }

bool ZoomDialog(int currentZoom, TZoomResult& result)
{
    TFZoom dialog(currentZoom);
    // On "Annuler" or a closed window, result is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    result = dialog.Result();
    return true;
}
