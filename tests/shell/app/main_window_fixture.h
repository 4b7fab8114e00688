#pragma once

#include "shell/app/operation_area.h"
#include "shell/app/start_up.h"
#include "shell/app/t_form1.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvik::test {

// A main window in a temporary data folder, with helpers to build its device tree by hand.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        RegisterPanelsForSession();
        BuildDevList();
        ASSERT_TRUE(m_folder.isValid());
        m_window = std::make_unique<TForm1>(TSignedInUser{QStringLiteral("plorv"), QStringLiteral("Admin"), false},
                                            m_folder.path());
    }
    void TearDown() override { m_window.reset(); }

    // A frequency point at the top of the tree of `window` (the fixture's own unless given).
    TDevTreeItem *addFreqPoint(const QString &name, TForm1 *window = nullptr)
    {
        TDevNodeRecord record;
        record.type = TDevNodeRecord::kFreqPointType;
        record.setName(name);
        auto *item = new TDevTreeItem(record, kImageFreqPoint);
        item->setText(0, name);
        (window ? window : m_window.get())->TreeView1->addTopLevelItem(item);
        return item;
    }

    TDevTreeItem *addDevice(QTreeWidgetItem *parent, int type, const QString &ip, int port, int image = kImageOffline,
                            quint16 subtype = 0)
    {
        TDevNodeRecord record;
        record.type = static_cast<std::uint8_t>(type);
        record.subtype = subtype;
        record.setName(QStringLiteral("dev %1").arg(type));
        record.setIp(ip);
        record.port = port;
        auto *item = new TDevTreeItem(record, image);
        item->setText(0, record.nameText());
        parent->addChild(item);
        return item;
    }

    // Selects a node as a click does, in the window whose tree holds it.
    void select(QTreeWidgetItem *item)
    {
        auto *window = qobject_cast<TForm1 *>(item->treeWidget()->window());
        ASSERT_NE(window, nullptr);
        window->TreeView1->setCurrentItem(item);
        window->TreeView1Click();
    }

    bool tabVisible(QWidget *sheet) const
    {
        const int index = sheet ? m_window->PageControl1->indexOf(sheet) : -1;
        return index >= 0 && m_window->PageControl1->isTabVisible(index);
    }
    int visibleTabCount() const
    {
        int count = 0;
        for (int i = 0; i < m_window->PageControl1->count(); ++i)
            count += m_window->PageControl1->isTabVisible(i) ? 1 : 0;
        return count;
    }
    // The tab sheet that shows a panel or frame (which its scroll area holds).
    QWidget *sheetOf(QWidget *content) const { return SheetOf(m_window->PageControl1, content); }
    QWidget *page(const char *name) const
    {
        return m_window->PageControl1->findChild<QWidget *>(QLatin1String(name));
    }
    QString info(int row) const { return m_window->ListView3->topLevelItem(row)->text(1); }

    QTemporaryDir m_folder;
    MessageBoxRecorder m_messages;
    std::unique_ptr<TForm1> m_window;
};

} // namespace orvik::test
