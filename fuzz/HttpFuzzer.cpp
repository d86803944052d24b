// The input is what a device answers, head and body, in the pieces in which it arrives. Every kind of request
// gets it.
#include "core/Text.h"
#include "devconfig/DevRemoteCfg.h"
#include "devconfig/KestraMessage.h"
#include "play/PsiaDevice.h"
#include "support/Target.h"
#include "support/Wire.h"

void SetUp() {}

void Fuzz(const std::string& input)
{
    SetPeerAnswer(Pieces(input));

    constexpr size_t kLittleRoom = 16;
    for (const size_t room : {kLittleRoom, CDevRemoteCfg::kAnswerSize})
    {
        std::vector<char> answer(room, '?');
        CDevRemoteCfg().GetConfigInfo("http://192.0.2.1/", nullptr, answer);
        Require(FieldText(answer).size() < room, "an answer ends in its buffer");

        CDevRemoteCfg().KestraConfig("KestraConfig://192.0.2.1:80:admin:secret:SERIAL:/", DiskStatusQuery(),
                                     answer, KestraPasswordCheck::Off);
        Require(FieldText(answer).size() < room, "a reply ends in its buffer");
        ReadDiskStatus(FieldText(answer), 1);
    }

    const XmlServerInfo server{.serial = "123", .publicAddress = "192.0.2.1", .lanAddress = "192.0.2.1"};
    CheckDevInLan(server, "");
    GetPsiaRtspPort(server, "");
    MappedPsiaUrl("rtsp://192.0.2.1:554/PSIA/streaming/channels/101?80&x", BusinessType::Preview, "");
}
