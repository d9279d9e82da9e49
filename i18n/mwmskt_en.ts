<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>ScanNews</name>
    <message numerus="yes">
        <source>%Ln scans wait for the network: they are sent as soon as the server answers.</source>
        <translation>
            <numerusform>%Ln scan waits for the network: it is sent as soon as the server answers.</numerusform>
            <numerusform>%Ln scans wait for the network: they are sent as soon as the server answers.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans are being checked with the server: the answer to their storing was lost.</source>
        <translation>
            <numerusform>%Ln scan is being checked with the server: the answer to its storing was lost.</numerusform>
            <numerusform>%Ln scans are being checked with the server: the answer to their storing was lost.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans wait for the network.</source>
        <translation>
            <numerusform>%Ln scan waits for the network.</numerusform>
            <numerusform>%Ln scans wait for the network.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans wait: the database server cannot store them now, and they are sent again shortly.</source>
        <translation>
            <numerusform>%Ln scan waits: the database server cannot store it now, and it is sent again shortly.</numerusform>
            <numerusform>%Ln scans wait: the database server cannot store them now, and they are sent again shortly.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScanSession</name>
    <message numerus="yes">
        <source>The barcode %1… has %Ln characters, more than the %2 a scan can hold: it was not taken.</source>
        <translation>
            <numerusform>The barcode %1… has %Ln character, more than the %2 a scan can hold: it was not taken.</numerusform>
            <numerusform>The barcode %1… has %Ln characters, more than the %2 a scan can hold: it was not taken.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans of this document are not stored yet: it can be closed once the server has them.</source>
        <translation>
            <numerusform>%Ln scan of this document is not stored yet: it can be closed once the server has it.</numerusform>
            <numerusform>%Ln scans of this document are not stored yet: it can be closed once the server has them.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>db::Connection</name>
    <message numerus="yes">
        <source>The server stored %Ln rows instead of one (%1).</source>
        <translation>
            <numerusform>The server stored %Ln row instead of one (%1).</numerusform>
            <numerusform>The server stored %Ln rows instead of one (%1).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>db::Query</name>
    <message numerus="yes">
        <source>Value too long for field &apos;%1&apos;: at most %Ln characters</source>
        <translation>
            <numerusform>Value too long for field &apos;%1&apos;: at most %Ln character</numerusform>
            <numerusform>Value too long for field &apos;%1&apos;: at most %Ln characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gs1</name>
    <message numerus="yes">
        <source>%1 must have %n characters, not %2.</source>
        <translation>
            <numerusform>%1 must have %n character, not %2.</numerusform>
            <numerusform>%1 must have %n characters, not %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 needs at least %n characters, not %2.</source>
        <translation>
            <numerusform>%1 needs at least %n character, not %2.</numerusform>
            <numerusform>%1 needs at least %n characters, not %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 holds at most %n characters, not %2.</source>
        <translation>
            <numerusform>%1 holds at most %n character, not %2.</numerusform>
            <numerusform>%1 holds at most %n characters, not %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>(%1) holds at most %n characters, not %2: the GS1 separator after it may be missing; set the scanner to send it (FNC1 as GS).</source>
        <translation>
            <numerusform>(%1) holds at most %n character, not %2: the GS1 separator after it may be missing; set the scanner to send it (FNC1 as GS).</numerusform>
            <numerusform>(%1) holds at most %n characters, not %2: the GS1 separator after it may be missing; set the scanner to send it (FNC1 as GS).</numerusform>
        </translation>
    </message>
</context>
</TS>
