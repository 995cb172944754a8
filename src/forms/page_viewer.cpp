/*
 * Renders one page of a report into an image and shows it on a label inside the scroll area. A
 * change of pages, page number or zoom ends in render, which asks scale for the factor and resizes
 * the label to fit. Page numbers count from 1, and 0 stands for an empty view.
 */
#include "forms/page_viewer.h"

#include "platform/report/render.h"

#include <QPixmap>
#include <QScrollBar>

#include <algorithm>

namespace kovra::forms {

PageViewer::PageViewer(QWidget* parent) : QScrollArea(parent), canvas_(new QLabel)
{
    setObjectName(QStringLiteral("ppViewer1"));
    setBackgroundRole(QPalette::Window);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    canvas_->setMargin(kDeadSpace);
    canvas_->setAlignment(Qt::AlignCenter);
    setWidget(canvas_);
    setWidgetResizable(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PageViewer::setPages(std::vector<report::Page> pages)
{
    pages_ = std::move(pages);
    page_ = pages_.empty() ? 0 : 1;
    render();
    // Sent even when the number is the same as before, since the pages behind it are new.
    emit pageChanged(page_);
    emit statusChanged(statusText());
}

void PageViewer::gotoPage(int page)
{
    if (pages_.empty())
        return;
    // The empty case has to be gone by now, as clamp needs an upper bound of at least 1. On page 5
    // of 5, nextPage asks for 6, gets 5 and returns below without a signal or a scroll.
    const int target = std::clamp(page, 1, pageCount());
    if (target == page_)
        return;
    page_ = target;
    render();
    verticalScrollBar()->setValue(0); // a new page shows from its top
    emit pageChanged(page_);
    emit statusChanged(statusText());
}

void PageViewer::setZoom(ZoomMode mode, int percent)
{
    mode_ = mode;
    percent_ = percent;
    render();
}

double PageViewer::scale() const
{
    if (pages_.empty())
        return 1.0;
    const report::Page& p = pages_[static_cast<size_t>(std::max(page_, 1) - 1)];
    // The scroll bar's width is set aside whether or not it shows. With a viewport of 800 and a
    // bar of 16, 800 - 60 - 16 leaves 724, so a page 362 wide gets scale 2. The lower limit of 1
    // keeps the scale positive in a tiny window.
    const double w = std::max(1, viewport()->width() - 2 * kDeadSpace - verticalScrollBar()->sizeHint().width());
    const double h = std::max(1, viewport()->height() - 2 * kDeadSpace);
    switch (mode_) {
    case ZoomMode::PageWidth:
        return w / p.width;
    case ZoomMode::WholePage:
        return std::min(w / p.width, h / p.height);
    case ZoomMode::Percent:
        break;
    }
    return percent_ / 100.0;
}

QString PageViewer::statusText() const
{
    return pages_.empty() ? QString() : QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount());
}

void PageViewer::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    // A fixed percentage does not depend on the viewport, so the image on the label stays valid.
    if (mode_ != ZoomMode::Percent)
        render();
}

void PageViewer::render()
{
    if (pages_.empty() || page_ < 1) {
        canvas_->clear();
        canvas_->resize(canvas_->sizeHint());
        return;
    }
    const QImage image = report::renderPage(pages_[static_cast<size_t>(page_ - 1)], scale());
    canvas_->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget, so the label is sized by hand: a 400 x 600 image
    // needs 460 x 660 with the margin on both sides.
    canvas_->resize(image.width() + 2 * kDeadSpace, image.height() + 2 * kDeadSpace);
}

} // namespace kovra::forms
