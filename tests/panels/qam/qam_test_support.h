#pragma once

// What the QAM card panel tests share: big-endian words, and a multiplex page stand-in that records
// what its card page asks of it.

#include "panels/qam/qam_card_subpages.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace orvik::test {

inline QByteArray QamWords(std::initializer_list<quint32> words)
{
    QByteArray bytes;
    for (quint32 w : words) {
        bytes.append(char(w >> 24));
        bytes.append(char(w >> 16));
        bytes.append(char(w >> 8));
        bytes.append(char(w));
    }
    return bytes;
}

inline QStringList QamTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

class RecordingMuxPage final : public QWidget, public TQamMuxPage
{
public:
    QWidget *widget() override { return this; }
    void InitUI(TfmDev *) override { calls << QStringLiteral("InitUI"); }
    void SetAddress(TAddressGetters) override {}
    void SetCard(int card) override { calls << QStringLiteral("SetCard %1").arg(card); }
    void SetOutCh(int outCh) override { calls << QStringLiteral("SetOutCh %1").arg(outCh); }
    void Refresh() override { calls << QStringLiteral("Refresh"); }
    void RefreshScrambler() override { calls << QStringLiteral("RefreshScrambler"); }
    void GetParams() override { calls << QStringLiteral("GetParams"); }
    void GetPassThrough() override { calls << QStringLiteral("GetPassThrough"); }
    void RefreshScramblerStatus() override { calls << QStringLiteral("RefreshScramblerStatus"); }
    void SetImages(TImageList *) override {}

    QStringList calls;
};

// The panel a page lives on, for a page built alone: it shows the fake unit, as the job runner asks
// when it names a job's unit. The page goes back to having no parent when the host goes.
class QamShowsUnit : public QWidget, public TShowsUnit
{
public:
    QamShowsUnit(const FakeDevice &device, QWidget *page)
        : m_unit{device.ip(), int(device.port()), 0}
        , m_page(page)
    {
        m_page->setParent(this);
    }
    ~QamShowsUnit() override { m_page->setParent(nullptr); }
    TShownUnit ShownUnit() const override { return m_unit; }

private:
    TShownUnit m_unit;
    QWidget *m_page;
};

} // namespace orvik::test
