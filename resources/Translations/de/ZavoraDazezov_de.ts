<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>%1 : Invalid OpenGL Context</source>
        <translation>%1 : Ungültiger OpenGL-Kontext</translation>
    </message>
</context>
<context>
    <name>ContentInstaller</name>
    <message>
        <source>Installing: </source>
        <translation>Installation: </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>kesp::ui::common</name>
    <message>
        <source>4x MSAA</source>
        <translation>4x MSAA</translation>
    </message>
</context>
</TS>
