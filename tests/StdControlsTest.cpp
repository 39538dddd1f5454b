// The small parts of the window: the label, the gauge, fitting a window into
// the screen, the hint's contrast, the report as text for the clipboard.

#include "WindowFixture.h"

namespace kolbrant {
namespace {

// A window keeps its design bounds where they fit the screen's available
// area; otherwise it is moved, and where still needed made smaller, below its
// minimum size where the area is smaller still.
TEST(Layout, AWindowIsFittedIntoTheScreen) {
    struct TFitCase {
        const char* Name;
        TBounds Window, Area, Fitted;
    };
    const std::vector<TFitCase> cases = {
        {"fits", {191, 114, 870, 640}, {0, 0, 1600, 1000}, {191, 114, 870, 640}},
        {"moved", {191, 114, 870, 640}, {0, 0, 1000, 700}, {130, 60, 870, 640}},
        {"moved and shrunk", {191, 114, 870, 640}, {0, 24, 800, 600}, {0, 24, 800, 600}},
        {"a screen smaller than the minimum",
         {191, 114, 870, 640},
         {0, 0, 683, 360},
         {0, 0, 683, 360}},
        {"onto the screen from the left",
         {-300, -20, 870, 640},
         {0, 0, 1600, 1000},
         {0, 0, 870, 640}},
        {"a second screen's area",
         {191, 114, 870, 640},
         {1600, 0, 1280, 1024},
         {1600, 114, 870, 640}},
    };
    for (const TFitCase& c : cases)
        EXPECT_EQ(FittedBounds(c.Window, c.Area), c.Fitted) << c.Name;
    EXPECT_EQ(MinimumWithin(640, 1600), 640);
    EXPECT_EQ(MinimumWithin(480, 360), 360);
    EXPECT_EQ(MinimumWithin(480, 0), 480) << "no area known";
}

// A selection seen without the focus stands out from the view's background
// by 3:1 at least: the system's colour where it does, else one darkened (or,
// on a dark background, lightened) towards the text colour.
TEST(Contrast, ASelectionWithoutTheFocusIsSeen) {
    const TRgb white{255, 255, 255}, black{0, 0, 0}, dark{45, 45, 45};
    const TRgb blue{49, 106, 197}, faint{245, 245, 245};
    EXPECT_EQ(SeenSelectionColor(blue, black, white), blue) << "the system's own";
    TRgb seen = SeenSelectionColor(faint, black, white);
    EXPECT_GE(ContrastRatio(seen, white), 3.0);
    EXPECT_LT(ContrastRatio(seen, white), 3.6) << "no darker than needed";
    EXPECT_GE(ContrastRatio(SeenSelectionColor({50, 50, 50}, white, dark), dark), 3.0);
    EXPECT_GE(ContrastRatio(TextColorOn(seen), seen), 4.5);
}

// A box shows a short text as it is, and a long one elided in the middle,
// its beginning and end kept, no UTF-8 letter cut.
TEST(ErrorBox, ALongTextIsElidedInTheMiddle) {
    EXPECT_EQ(ShownInBox("File not found.\n/a/b"), "File not found.\n/a/b");
    std::string path = "Error setting path: \"/" + std::string(100, 'a');
    for (int i = 0; i < 500; ++i)
        path += "č";
    path += "/konec\"";
    std::string shown = ShownInBox(path);
    EXPECT_LT(shown.size(), 420u);
    EXPECT_EQ(shown.rfind("Error setting path: \"/aaa", 0), 0u);
    EXPECT_TRUE(shown.ends_with("čč/konec\"")) << shown;
    EXPECT_NE(shown.find(" … "), std::string::npos);
    EXPECT_TRUE(QString::fromUtf8(shown.c_str()).isValidUtf16());
    EXPECT_EQ(QString::fromUtf8(shown.c_str()).toStdString(), shown) << "a letter was cut";
}

// The hint of an unreadable folder is quiet but readable: at least 4.5:1
// against the list's background, in light and dark colours alike.
TEST(Contrast, QuietTextStaysReadable) {
    struct TColours {
        const char* Name;
        TRgb Text, Background;
    };
    const std::vector<TColours> themes = {
        {"light", {0, 0, 0}, {255, 255, 255}},
        {"dark", {255, 255, 255}, {45, 45, 45}},
        {"dark blue", {220, 220, 230}, {20, 24, 40}},
        {"low contrast already", {90, 90, 90}, {60, 60, 60}},
    };
    EXPECT_NEAR(ContrastRatio({0xBE, 0xBE, 0xBE}, {255, 255, 255}), 1.9, 0.05);
    for (const TColours& theme : themes) {
        TRgb quiet = QuietTextColor(theme.Text, theme.Background);
        double textContrast = ContrastRatio(theme.Text, theme.Background);
        EXPECT_GE(ContrastRatio(quiet, theme.Background), std::min(4.5, textContrast))
            << theme.Name;
        EXPECT_LE(ContrastRatio(quiet, theme.Background), textContrast) << theme.Name;
        if (textContrast > 6) {
            EXPECT_NE(quiet, theme.Text) << theme.Name << ": quieter than text";
        }
    }
}

// The leftmost and rightmost columns of an image that differ from its first
// pixel, the background.
std::pair<int, int> InkColumns(const QImage& image) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The label draws its text from pieces; it must look like the text drawn
// whole, and be as wide as it whatever the letters.
TEST(Label, TextDrawnInPiecesLooksLikeTheWholeTextAndFits) {
    QWidget form;
    form.resize(600, 40);
    TLabel label(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const QString& caption :
         {QString::fromStdString("Prohledáno: 7 / 7" + kTen), QString("iiiiiiiiiiii"),
          QString("WWWWWWWWWWWW"), QString("/a1r2t3y4e5f6r7r8i9f0r1l2r3m4r5o6r7e8r9w"),
          QString("tab\there")}) {
        SCOPED_TRACE(caption.toStdString());
        label.SetCaption(caption);
        label.Repaint();
        QImage drawn = label.grab().toImage();
        QImage whole(drawn.size(), drawn.format());
        whole.fill(label.palette().color(label.backgroundRole()));
        QPainter painter(&whole);
        painter.setFont(label.font());
        painter.setPen(label.palette().color(QPalette::WindowText));
        painter.drawText(whole.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         caption);
        painter.end();
        auto [left, right] = InkColumns(drawn);
        auto [wholeLeft, wholeRight] = InkColumns(whole);
        EXPECT_EQ(left, wholeLeft);
        EXPECT_NEAR(right, wholeRight, 1);
        EXPECT_GE(label.width(), QFontMetrics(label.font()).horizontalAdvance(caption) - 1);
    }
}

// The gauge paints itself at once whenever its whole percentage changes, and
// at no other step.
TEST(Gauge, RepaintsAtOnceOnEachWholePercent) {
    TGauge gauge(nullptr);
    gauge.resize(400, 25);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    TPaintCounter counter;
    gauge.installEventFilter(&counter);
    gauge.SetMaxValue(1000);
    for (int progress = 1; progress <= 1000; ++progress)
        gauge.SetProgress(progress);
    EXPECT_EQ(counter.Paints, 100);
    EXPECT_EQ(gauge.Text(), "100%");
    gauge.SetMaxValue(3);
    counter.Paints = 0;
    gauge.SetProgress(0);
    for (int progress = 1; progress <= 3; ++progress)
        gauge.SetProgress(progress);
    EXPECT_EQ(counter.Paints, 4) << "0%, then 33%, 66% and 100%";
}

} // namespace
} // namespace kolbrant
