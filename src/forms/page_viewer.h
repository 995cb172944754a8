#pragma once
// The page view of the preview window: one page of a laid-out report at a time, rendered at the
// chosen zoom, in a scroll area, with a dead space around the page.
#include "platform/report/report.h"

#include <QLabel>
#include <QScrollArea>

#include <vector>

namespace kovra::forms {

class PageViewer : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };
    static constexpr int kDeadSpace = 30;

    explicit PageViewer(QWidget* parent = nullptr);

    void setPages(std::vector<report::Page> pages);
    const std::vector<report::Page>& pages() const { return pages_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    int absolutePageNo() const { return page_; } // 1-based; 0 without pages
    // Goes to the page, the nearest one when out of range.
    void gotoPage(int page);
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(page_ - 1); }
    void nextPage() { gotoPage(page_ + 1); }
    void lastPage() { gotoPage(pageCount()); }

    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return mode_; }
    // The scale the page is shown at (1 = 100%).
    double scale() const;
    QString statusText() const;

signals:
    void pageChanged(int page);
    void statusChanged(const QString& status);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void render();
    std::vector<report::Page> pages_;
    int page_ = 0;
    ZoomMode mode_ = ZoomMode::PageWidth;
    int percent_ = 100;
    QLabel* canvas_;
};

} // namespace kovra::forms
