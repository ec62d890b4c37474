// A long continuous run while the window's thread does everything a user can
// do meanwhile; closing the window mid-run ends it. Run under
// ThreadSanitizer, it shows that nothing races; it also checks that memory
// stays flat. BRINDLE_SOAK_SECONDS sets its length (default 20).
#include <malloc.h>

#include <QTest>
#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime; g++ ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "tests/support/temp_folder.h"
#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

// The heap in use, as the allocator counts it; a sanitizer's allocator under
// sanitizers, whose own bookkeeping would blur the resident size.
long HeapKilobytes() {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

double SoakSeconds() {
    const QByteArray setting = qgetenv("BRINDLE_SOAK_SECONDS");
    return setting.isEmpty() ? 20.0 : setting.toDouble();
}

class SoakTest : public DialogTest {
protected:
    void SetAuto(bool on) {
        if (Button(IdAuto)->isChecked() != on) Button(IdAuto)->click();
        if (!on) WaitIdle();
    }
    void RightDrag(QPoint from, QPoint to) {
        QTest::mousePress(dialog->Canvas(), Qt::RightButton, {}, from);
        QTest::mouseMove(dialog->Canvas(), to);
        QTest::mouseRelease(dialog->Canvas(), Qt::RightButton, {}, to);
    }
};

TEST_F(SoakTest, ContinuousRunWithEverythingElseGoingOn) {
    const test::TempFolder folder;
    fileToChoose = QString::fromStdString(folder.File("soak.png"));
    Field(IdRuleNumber)->setText("30");
    Field(IdRed)->setText("255");
    const double seconds = SoakSeconds();
    QElapsedTimer timer;
    timer.start();
    long settledKilobytes = 0;
    std::int64_t steps = 0;
    for (int round = 0; timer.elapsed() < seconds * 1000; ++round) {
        const std::int64_t atStart = Generation();
        SetAuto(true);
        // A busy machine may not have stepped yet: each round waits for its first step.
        ASSERT_TRUE(WaitUntil([&] { return Generation() > atStart; })) << "round " << round << " made no step";
        for (int k = 0; k < 20; ++k) {
            RightDrag(QPoint(200, 150), QPoint(200 - 9 * (k % 5 - 2), 150 - 5 * (k % 3 - 1)));
            Button(IdShowMask)->click();
            const QPoint cell(13 + 8 * k, 13 + 8 * (k % 3));
            QTest::mouseClick(dialog->Canvas(), Qt::LeftButton, {}, cell);
            QTest::mouseMove(dialog->Canvas(), cell + QPoint(3, 3));
            if (k % 5 == 0) dialog->Controller().Invoke(CommandId::Save);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        SetAuto(false);
        steps = Generation();
        Button(round % 2 == 0 ? IdZoomIn : IdZoomOut)->click();
        Button(IdZoomIn)->click();
        if (settledKilobytes == 0 && timer.elapsed() > 3000) settledKilobytes = HeapKilobytes();
    }
    const long endKilobytes = HeapKilobytes();
    std::printf("soak: %.1f s, %lld generations, heap in use %ld kB after 3 s, %ld kB at the end\n",
                timer.elapsed() / 1000.0, static_cast<long long>(steps), settledKilobytes, endKilobytes);
    EXPECT_GT(steps, 0);
    if (settledKilobytes > 0) {
        EXPECT_LT(endKilobytes - settledKilobytes, 1024);
    }

    SetAuto(true);
    ASSERT_TRUE(WaitUntil([&] { return Generation() > steps + 10; }));
    dialog->reject();  // Esc mid-run
    EXPECT_FALSE(dialog->Controller().Active());
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace brindle
