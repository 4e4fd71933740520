// How a sink of the sound server becomes an output device, over property fixtures.
#include "Platform/AudioOutput/PulseAudioOutput.h"

#include <QTest>

using Facts = PulseAudioOutput::SinkFacts;
// Lets QTest keep a SinkFacts in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(PulseAudioOutput::SinkFacts)

class PulseSinkMappingTest : public QObject {
    Q_OBJECT
private slots:
    // The facts are the sink's index, name, description, properties and active port, in that
    // order. The modalias is a separate column because it is passed to the mapping beside the
    // sink.
    void sinks_data()
    {
        QTest::addColumn<Facts>("sink");
        QTest::addColumn<QString>("modalias");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("modelUID");
        QTest::newRow("laptop speakers")
            << Facts{3, "alsa_output.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo",
                     {{"device.bus", "pci"}, {"device.api", "alsa"}}, "analog-output-speaker"}
            << "" << "BuiltInSpeakerDevice" << "builtIn" << "";
        // Differs from the row above in the port alone: the same card and sink name must give
        // another uid once headphones are the active port.
        QTest::newRow("laptop headphones")
            << Facts{3, "alsa_output.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo",
                     {{"device.bus", "pci"}, {"device.api", "alsa"}}, "analog-output-headphones"}
            << "" << "BuiltInHeadphoneOutputDevice" << "builtIn" << "";
        // The bus is pci as for the speakers, yet an HDMI output must not count as built in, and
        // it keeps the sink's name as its uid.
        QTest::newRow("HDMI on the built-in card")
            << Facts{4, "alsa_output.pci-0000_00_1f.3.hdmi-stereo", "HDMI", {{"device.bus", "pci"}}, "hdmi-output-0"}
            << "" << "alsa_output.pci-0000_00_1f.3.hdmi-stereo" << "hdmi" << "";
        // The address becomes lower case with dashes and gets \":output\". From the modalias
        // v004Cp2014 the model uid puts the product before the vendor, in lower case: \"2014
        // 004c\".
        QTest::newRow("AirPods over BlueZ")
            << Facts{9, "bluez_sink.AA_BB_CC_DD_EE_FF.a2dp_sink", "AirPods Pro",
                     {{"device.api", "bluez"}, {"device.bus", "bluetooth"}, {"device.string", "AA:BB:CC:DD:EE:FF"}}, ""}
            << "bluetooth:v004Cp2014d0100" << "aa-bb-cc-dd-ee-ff:output" << "bluetooth" << "2014 004c";
        // There is no device.bus here, so the bluez5 API has to be enough to tell Bluetooth.
        // Without a modalias the model uid stays empty.
        QTest::newRow("Bluetooth on PipeWire, no modalias yet")
            << Facts{9, "bluez_output.AA_BB_CC_DD_EE_FF.1", "Buds",
                     {{"device.api", "bluez5"}, {"api.bluez5.address", "AA:BB:CC:DD:EE:FF"}}, ""}
            << "" << "aa-bb-cc-dd-ee-ff:output" << "bluetooth" << "";
        // The sink's name holds no address, so it comes from the dev_ part of the path. A modalias
        // that does not start with bluetooth: gives no model uid.
        QTest::newRow("address from the BlueZ path")
            << Facts{9, "bluez_sink.x", "Buds", {{"device.bus", "bluetooth"}, {"bluez.path", "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF"}}, ""}
            << "usb:v1234" << "aa-bb-cc-dd-ee-ff:output" << "bluetooth" << "";
        QTest::newRow("USB headset")
            << Facts{5, "alsa_output.usb-Apple_EarPods-00.analog-stereo", "EarPods",
                     {{"device.bus", "usb"}, {"device.product.name", "EarPods"}}, "analog-output"}
            << "" << "alsa_output.usb-Apple_EarPods-00.analog-stereo" << "usb" << "EarPods:";
        // Has neither a bus nor an API property, so the raop entries must identify it.
        QTest::newRow("AirPlay receiver")
            << Facts{7, "raop_output.Kitchen.local", "Kitchen", {{"raop.ip", "192.0.2.4"}}, ""}
            << "" << "raop_output.Kitchen.local" << "airPlay" << "";
        QTest::newRow("null sink") << Facts{1, "alpha", "Alpha", {{"device.class", "abstract"}}, ""}
                                   << "" << "alpha" << "other" << "";
    }
    // Runs once for each row. The mapping is a static function of its arguments, so no sound
    // server is needed.
    void sinks()
    {
        QFETCH(Facts, sink);
        QFETCH(QString, modalias);
        QFETCH(QString, uid);
        QFETCH(QString, transport);
        QFETCH(QString, modelUID);
        const auto device = PulseAudioOutput::deviceFromSink(sink, modalias);
        QCOMPARE(device.uid, uid);
        QCOMPARE(device.transport, transport);
        QCOMPARE(device.modelUID, modelUID);
        // Index and description must pass through unchanged in every row.
        QCOMPARE(device.objectID, sink.index);
        QCOMPARE(device.name, sink.description);
    }
};

QTEST_GUILESS_MAIN(PulseSinkMappingTest)
#include "PulseSinkMappingTest.moc"
