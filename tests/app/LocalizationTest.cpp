/*
 * Checks with GoogleTest how the string tables are loaded and used: keys without a table,
 * per-language tables, the interface language taken from the stored AppleLanguages list, Qt's own
 * dialog texts, and the buttons, icons and sizes of alerts and notices. It also checks Bundle's
 * version, resource and ffmpeg lookups. Cases that need compiled .qm tables skip when those files
 * are missing from the resources. Alerts block until they are answered, so a timer armed
 * beforehand reads the open box and presses its button. The fixture unloads the table after each
 * test.
 */
#include "platform/system/Localization.h"
#include "platform/system/Bundle.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/showAlert.h"
#include "shared/PlayerState.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A table counts as built when its compiled file is in the resources' translations folder.
bool hasTable(const QString& language) {
    return QFileInfo::exists(Bundle::resourcePath() + "/translations/Localizable_" + language + ".qm");
}

// What the next alert showed, read while it is open; then its only button is pressed.
struct SeenAlert {
    QString title;
    QString message;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString windowTitle;
    int width = 0;
    bool seen = false;
};

// The timer fires 50 ms later, inside the modal loop that showAlert or showNotice runs. `seen` is
// captured by reference, and it outlives the box because those calls return only once the box is
// closed. If no QMessageBox is the active modal widget at that moment, `seen.seen` stays false.
void answerNextAlert(SeenAlert& seen) {
    QTimer::singleShot(50, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.seen = true;
        seen.title = box->text();
        seen.message = box->informativeText();
        seen.icon = box->icon();
        seen.windowTitle = box->windowTitle();
        seen.width = box->width();
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(button->text());
        // Pressing the first button closes the box, which lets the blocked alert call return.
        box->buttons().first()->click();
    });
}

class LocalizationTest : public ::testing::Test {
protected:
    // Unloading the table here makes each later test start with keys shown as their own text.
    void TearDown() override { setLocalizationLanguage(QString()); }
};

} // namespace

TEST_F(LocalizationTest, KeyIsItsOwnTextWithoutATable) {
    // With no table loaded, each key comes back unchanged, including a Korean key and the empty
    // key. An unknown language is refused and leaves no language loaded.
    setLocalizationLanguage(QString());
    EXPECT_EQ(localized("Video Playback Error"), "Video Playback Error");
    EXPECT_EQ(localized(QStringLiteral("충격센서")), QStringLiteral("충격센서"));
    EXPECT_EQ(localized(""), "");
    EXPECT_FALSE(setLocalizationLanguage("xx"));
    EXPECT_TRUE(localizationLanguage().isEmpty());
}

TEST_F(LocalizationTest, TablesTranslateByLanguage) {
    if (!hasTable("ko") || !hasTable("en"))
        GTEST_SKIP() << "string tables not built";
    // A language with a region is accepted, and the loaded table is named by the bare language.
    ASSERT_TRUE(setLocalizationLanguage("ko-KR"));
    EXPECT_EQ(localizationLanguage(), "ko");
    EXPECT_NE(localized("Video Playback Error"), "Video Playback Error");
    EXPECT_EQ(localized("no such key in any table"), "no such key in any table");
    ASSERT_TRUE(setLocalizationLanguage("en"));
    EXPECT_NE(localized(QStringLiteral("충격센서")), QStringLiteral("충격센서"));
}

TEST_F(LocalizationTest, InterfaceLanguageFollowsAppleLanguages) {
    if (!hasTable("ja") || !hasTable("en"))
        GTEST_SKIP() << "string tables not built";
    UserDefaults& defaults = UserDefaults::standard();
    // Each case is the stored AppleLanguages list, the table that loadInterfaceLanguage loads, and
    // what interfaceLanguages reports afterwards. French has no table, so English is loaded while
    // "fr" is still reported; an empty list gives English.
    const struct {
        QStringList stored;
        QString table;
        QStringList inEffect;
    } cases[] = {
        {{"ja-JP", "en-US"}, "ja", {"ja"}},
        {{"fr"}, "en", {"fr"}}, // no French table: English
        {{}, "en", {"en"}},
        {{"ko"}, "ko", {"ko"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.join(',').toStdString());
        defaults.set(UserDefaults::kAppleLanguages, c.stored);
        EXPECT_EQ(loadInterfaceLanguage(), c.table);
        EXPECT_EQ(interfaceLanguages(), c.inEffect);
        // Another language chosen during the run waits for the next start.
        defaults.set(UserDefaults::kAppleLanguages, QStringList{"ja"});
        EXPECT_EQ(interfaceLanguages(), c.inEffect);
        EXPECT_EQ(isKoreanInterface(), c.inEffect == QStringList{"ko"});
    }
    // Unloading forgets the languages of the run: the stored list is read again.
    setLocalizationLanguage(QString());
    EXPECT_EQ(interfaceLanguages(), QStringList{"ja"});
    // The stored list is removed so that later tests find none.
    defaults.removeObject(UserDefaults::kAppleLanguages);
}

TEST_F(LocalizationTest, TheToolkitsOwnDialogsSpeakTheChosenLanguage) {
    const struct {
        const char* language;
        QString cancel; // a standard button
        bool translated;
    } cases[] = {
        {"ko", QStringLiteral("취소"), true},
        {"ja", QStringLiteral("キャンセル"), true},
        {"en", QStringLiteral("&Cancel"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Qt's own translation catalogue for the language. It is needed only for the languages
        // expected to translate Qt's buttons and dialogs.
        const QString catalogue = QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                  QStringLiteral("/qtbase_") + QLatin1String(c.language) +
                                  QStringLiteral(".qm");
        if (!hasTable(c.language) || (c.translated && !QFileInfo::exists(catalogue)))
            GTEST_SKIP() << "no catalogue for " << c.language;
        ASSERT_TRUE(setLocalizationLanguage(QLatin1String(c.language)));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Mnemonic ampersands are removed from both texts, since only the words are compared.
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
                  QString(c.cancel).remove(QLatin1Char('&')));
        // The folder chooser of the capture and backup screens.
        QFileDialog panel;
        // The non-native dialog builds its controls as Qt widgets, so its "look in" label can be
        // found by object name.
        panel.setOption(QFileDialog::DontUseNativeDialog);
        panel.setFileMode(QFileDialog::Directory);
        const auto* lookIn = panel.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        // English expects the untranslated "Look in:", and the other languages expect a different
        // text.
        EXPECT_EQ(lookIn->text() != QStringLiteral("Look in:"), c.translated) << lookIn->text().toStdString();
    }
}

// The button's word is the language's, as the help screen's; a notice has the information icon
// and room for the whole title the desktop shows, the application's name added.
TEST_F(LocalizationTest, AlertsSayOkInTheLanguageAndKeepTheirWindowTitleWhole) {
    if (!hasTable("ko") || !hasTable("ja"))
        GTEST_SKIP() << "string tables not built";
    // The display name is what the desktop appends to a window title; it is cleared again at the
    // end.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kavrin Player"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Each language with the button word its alerts must show: Korean has its own word, while
    // Japanese and English both show "OK".
    for (const auto& [language, button] : {std::pair{"ko", "확인"}, {"ja", "OK"}, {"en", "OK"}}) {
        ASSERT_TRUE(setLocalizationLanguage(language));
        SeenAlert seen, notice;
        answerNextAlert(seen);
        // The first timer answers this alert. The second is armed only after the alert returns, so
        // each timer reads its own box.
        showAlert("Video Playback Error", "ffmpeg path : nil");
        answerNextAlert(notice);
        showNotice("The Language has changed.", "Please restart Kavrin Player");
        EXPECT_EQ(seen.title, localized("Video Playback Error"));
        EXPECT_EQ(seen.message, "ffmpeg path : nil");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(notice.icon, QMessageBox::Information);
        EXPECT_EQ(seen.buttons + notice.buttons, QStringList({button, button})) << language;
        // The title as the desktop shows it, with the name appended after a dash. The notice must
        // be at least that wide in bold, plus 100 pixels.
        const QString shown = notice.windowTitle + QStringLiteral(" \u2014 Kavrin Player");
        EXPECT_GE(notice.width, QFontMetrics(bold).horizontalAdvance(shown) + 100) << language;
    }
    QGuiApplication::setApplicationDisplayName(QString());
}

TEST_F(LocalizationTest, AlertShowsUnknownTextsAsTheyAre) {
    setLocalizationLanguage(QString());
    SeenAlert seen;
    answerNextAlert(seen);
    showAlert("Can't Play File", "FilePath : file:///tmp/a.mp4");
    // This fails if the timer found no box, in which case the compared fields would only be empty.
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.title, "Can't Play File");
    EXPECT_EQ(seen.message, "FilePath : file:///tmp/a.mp4");
}

// A notice keeps each line of its message whole while the screen has room: a Japanese sentence,
// which may break between any two letters, does not break inside a word to keep the box narrow.
TEST_F(LocalizationTest, NoticeKeepsEachLineOfItsMessageWhole) {
    if (!hasTable("ja"))
        GTEST_SKIP() << "string tables not built";
    ASSERT_TRUE(setLocalizationLanguage("ja"));
    // A translated sentence with a folder path filled in, followed by two file names on lines of
    // their own.
    const QString message = localized("The backup was saved in the folder \u201C%1\u201D:")
                                .arg(QStringLiteral("/home/kavrin/デスクトップ")) +
                            QStringLiteral("\n20241108-083000_F_N.mov\n20241108-083000_R_N.mov");
    int height = 0;
    int unbroken = 0;
    bool seen = false;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() != message)
                continue;
            seen = true;
            // As tall as its lines unbroken.
            height = label->heightForWidth(label->width());
            unbroken = label->heightForWidth(QWIDGETSIZE_MAX / 2);
        }
        box->buttons().first()->click();
    });
    showNotice(QStringLiteral("Backup Complete"), message);
    EXPECT_TRUE(seen);
    EXPECT_EQ(height, unbroken);
}

TEST(Bundle, KnowsItsVersionResourcesAndFfmpeg) {
    // The version must match the one the test is compiled with, and the info dictionary must
    // report the same value.
    EXPECT_EQ(Bundle::shortVersion(), QStringLiteral(KAVRIN_VERSION));
    EXPECT_EQ(Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString").toString(),
              Bundle::shortVersion());
    EXPECT_EQ(Bundle::objectForInfoDictionaryKey("CFBundleName").toString(), "KavrinPlayer");
    EXPECT_FALSE(Bundle::bundleIdentifier().isEmpty());
    EXPECT_FALSE(Bundle::objectForInfoDictionaryKey("NoSuchKey").isValid());
    EXPECT_TRUE(QFileInfo(Bundle::resourcePath()).isDir()) << Bundle::resourcePath().toStdString();
    EXPECT_FALSE(Bundle::pathForResource("no-such-resource").has_value());
    EXPECT_FALSE(Bundle::pathForResource("").has_value());
    // The bundled ffmpeg is optional; when it is found, it must be executable.
    if (const auto ffmpeg = Bundle::ffmpegPath()) {
        EXPECT_TRUE(QFileInfo(*ffmpeg).isExecutable());
    }
}
