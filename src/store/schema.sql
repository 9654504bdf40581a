-- The knowledge base file: categories and the ready-made answers filed under them.
-- Columns are read back by their exact, case-sensitive names, so their spelling matters.
-- The question columns close T_Faq_Info in the order in which older files gain them on upgrade.
-- T_Faq_Info carries no index: the upgrade check reads the first schema row named after the table
-- and must find the table itself there.

CREATE TABLE T_Cate_Info (
    CateId     INTEGER PRIMARY KEY,
    Name       text    DEFAULT '',
    ParentId   integer DEFAULT 0,
    ServerId   integer DEFAULT 0,
    CateType   integer,
    CreateDate text    DEFAULT '',
    UpdateDate text    DEFAULT '',
    CreateUser text    DEFAULT '',
    ShowOrder  integer DEFAULT 0,
    remark2    text    DEFAULT ''
);

CREATE TABLE T_Faq_Info (
    FaqId               INTEGER PRIMARY KEY,
    Name                text    DEFAULT '',
    NamePyInfo          text    DEFAULT '',
    ShortPyInfo         text    DEFAULT '',
    ParentId            integer DEFAULT 0,
    ServerId            integer DEFAULT 0,
    FaqType             integer,
    ImportantType       integer DEFAULT 0,
    CreateDate          text    DEFAULT '',
    UpdateDate          text    DEFAULT '',
    CreateUser          text    DEFAULT '',
    ShowOrder           integer DEFAULT 0,
    ImageUrl            text    DEFAULT '',
    remark1             text    DEFAULT '',
    remark2             text    DEFAULT '',
    sendcount           integer DEFAULT 0,
    QuestionPyInfo      varchar(100) DEFAULT '',
    QuestionShortPyInfo varchar(100) DEFAULT '',
    Question            varchar(100) DEFAULT ''
);
