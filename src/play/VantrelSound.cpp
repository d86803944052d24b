// The sound of the play. The player has one sound for all ports; the host's choice is remembered for each
// device.
#include "play/Vantrel.h"

#include "core/Log.h"
#include "services/SoundConfig.h"
#include "units/RendixUnitMgr.h"

int CVantrel::OpenSound()
{
    const auto port = m_PlayerPort.Borrow(); // so that the port's close finds the sound on
    if (CRendixUnitMgr::GetInstance().PlaySound(port) != 0)
    {
        LOG_ERROR("PlaySound ERROR");
        return -1;
    }
    m_bSoundOpen = true;
    SaveSoundState();
    return 0;
}

int CVantrel::CloseSound()
{
    if (!m_bSoundOpen)
        return 0;
    if (SilencePlayer() != 0)
        return -1;
    SaveSoundState();
    return 0;
}

int CVantrel::SilencePlayer()
{
    if (m_bSoundOpen && CRendixUnitMgr::GetInstance().StopSound() != 0)
    {
        LOG_ERROR("StopSound ERROR");
        return -1;
    }
    m_bSoundOpen = false;
    return 0;
}

void CVantrel::YieldSound()
{
    m_bSoundOpen = false;
    SaveSoundState();
}

int CVantrel::SetVolume(uint16_t volume)
{
    if (CRendixUnitMgr::GetInstance().SetVolume(m_PlayerPort.Borrow(), volume) != 0)
    {
        LOG_ERROR("SetVolume ERROR");
        return -1;
    }
    m_wVolume = volume;
    m_bVolumeSet = true;
    SaveSoundState();
    return 0;
}

uint16_t CVantrel::GetVolume()
{
    return CRendixUnitMgr::GetInstance().GetVolume(m_PlayerPort.Borrow());
}

void CVantrel::SaveSoundState() const
{
    if (const auto preview = PreviewParam())
        SoundConfig::GetInstance().SetLocalSoundConfig(preview->device, m_bSoundOpen, m_wVolume);
}
