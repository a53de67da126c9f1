-- The player's profile: start-up settings that the command line may still override.
Settings:SetScreenParameters(false, 1024, 768, 1)
Settings:SetGeneralVolume(1.0)
Settings:SetMusicVolume(0.8)
Settings:SetSoundVolume(1.0)
