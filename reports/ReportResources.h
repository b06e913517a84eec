#pragma once
// The pictures of the reports, compiled in from resources/reports/.

namespace tessavo::reports {

// The logo of the HTML page (a PNG, written beside the page as the JPEG
// "rubeta_logo.jpg").
inline constexpr const char* kLogoResource = ":/reports/ImgLogo";
// The logo of the PDF report's header band (a PNG of 120 x 47 pixels).
inline constexpr const char* kHeaderPictureResource = ":/reports/2010";

// Registers the resources; cheap to call again.
void InitReportResources();

}  // namespace tessavo::reports
